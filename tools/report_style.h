// The day report's style sheet: a light page for the screen, and for print
// white paper, charts at A4's width and a page per section.
#ifndef BBKCONV_TOOLS_REPORT_STYLE_H_
#define BBKCONV_TOOLS_REPORT_STYLE_H_

namespace bbkconv {
namespace tools {

extern const char kReportStyle[];

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_REPORT_STYLE_H_
