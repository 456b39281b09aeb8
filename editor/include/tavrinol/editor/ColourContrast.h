// ColourContrast: how well one colour reads on another, as the usual accessibility guidelines
// measure it.
#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace tavrinol {

/// Relative luminance of an sRGB colour, from 0 (black) to 1 (white).
inline double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

/// The contrast ratio of two colours, from 1 (equal) to 21 (black on white).
inline double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace tavrinol
