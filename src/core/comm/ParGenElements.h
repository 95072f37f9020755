#pragma once

#include <span>

// How an element of ParGen.xml holds its field's value.
enum class ValueForm {
    Flag,        // "1" ticked, anything else unticked
    TextChoice,  // the selected item's text, matched without letter case
    IndexChoice, // the selected position, "-1" for none
    Text,        // the field's text verbatim
};

struct ParGenElement {
    const char* element;
    const char* field;
    ValueForm form;
    const char* defaultText; // Flag and Text: the value when the element is absent
    int defaultIndex;        // choices: the position selected when absent (-1 none)
};

// The 49 elements of ParGen.xml in the order they are written.
std::span<const ParGenElement> parGenElements();
