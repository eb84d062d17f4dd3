#pragma once

#include <QDomElement>

// The project file version whose layout the model reads.
inline constexpr int KdxCurrentVersion = 43;
// The earlier layout that is converted while reading.
inline constexpr int KdxVersion42 = 42;

// Rewrites the document of a version-42 project file in place so that it reads like a
// version-43 one. Stamps KdxVersion 43 and Converted on the root. Raises EConvertError when
// a numeric attribute (Period, ComparePeriod, ChartTimePeriod) is not a number.
void ConvertKdx42(QDomElement root);
