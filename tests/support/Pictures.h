#pragma once

#include <QIcon>
#include <QImage>
#include <QVector>

// Whether an icon draws a picture at a size: an image of that size with visible pixels.
// A picture missing from the resources, or no SVG support, gives an empty or blank one.
namespace Pictures {

inline QImage image(const QIcon &icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

inline bool drawn(const QIcon &icon, int size)
{
    const QImage img = image(icon, size);
    if (img.size() != QSize(size, size))
        return false;
    int opaque = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            opaque += qAlpha(img.pixel(x, y)) > 128;
    return opaque > size * size / 10;
}

// Whether the icons draw pairwise different pictures at the size.
inline bool allDifferent(const QVector<QIcon> &icons, int size)
{
    for (int i = 0; i < icons.size(); ++i)
        for (int j = i + 1; j < icons.size(); ++j)
            if (image(icons.at(i), size) == image(icons.at(j), size))
                return false;
    return true;
}

} // namespace Pictures
