/*
 * Push appends a step and drops the oldest ones beyond kDepth; takeLast removes and returns the
 * newest.
 */
#include "core/lorawan/table/GridUndoStack.h"

void GridUndoStack::push(Step step)
{
    m_steps.push_back(std::move(step));
    while (m_steps.size() > static_cast<size_t>(kDepth))
        m_steps.pop_front();
}

GridUndoStack::Step GridUndoStack::takeLast()
{
    Step step = std::move(m_steps.back());
    m_steps.pop_back();
    return step;
}
