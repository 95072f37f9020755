#pragma once

// A window that takes its texts from the catalogue. The main window keeps every
// such window and calls Set_Lang on all of them after a language switch.
class Translatable {
public:
    virtual ~Translatable() = default;
    virtual void Set_Lang() = 0;
};
