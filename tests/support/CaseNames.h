#pragma once

#include <string>

// Names each case of a parameterised test after the `name` field of its parameter:
// INSTANTIATE_TEST_SUITE_P(Cases, SomeTest, ::testing::ValuesIn(cases), caseName);
inline constexpr auto caseName = [](const auto &info) { return std::string(info.param.name); };
