// The keywords of the formula engine's construction kinds, in the order it registers them: the
// registration test checks that order, the differential test writes lines of every kind.
#pragma once

inline constexpr const char *FormulaKindKeywords[] = {"Point",
                                                      "Line",
                                                      "Measure",
                                                      "BezierCurve",
                                                      "BezierPoint",
                                                      "PointOnLine",
                                                      "PointAnglePolu",
                                                      "CrossCircleAndCircle",
                                                      "Cross2Lines",
                                                      "CrossLineAndBezier",
                                                      "CrossCircleAndLine",
                                                      "Len2Points",
                                                      "MiddleOfLine",
                                                      "ParallelLine",
                                                      "PerpendicularLine",
                                                      "PerpendicularPoint",
                                                      "CurveOnLen"};
