#pragma once

// The family of every chart and printed page. It covers Chinese text and is
// installed with the program's dependencies.
constexpr char ReportFontFamily[] = "WenQuanYi Zen Hei";
