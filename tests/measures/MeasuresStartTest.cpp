#include <gtest/gtest.h>
TEST(MeasuresStart, Placeholder) {}
