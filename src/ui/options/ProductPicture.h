#pragma once

#include <QPixmap>

// The gateway as the about box shows it, drawn rather than shipped as a file.
QPixmap productPicture(int size);
