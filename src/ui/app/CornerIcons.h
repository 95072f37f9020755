#pragma once

#include <QIcon>

// Pictures of the three corner buttons of the main window, drawn at run time.
enum class CornerIcon { Info, Options, Close };
QIcon cornerIcon(CornerIcon kind, int size = 40);
