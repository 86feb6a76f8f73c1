/*
 * Holds the page's CSS as one string, which WriteHead places in the style element so that the
 * report needs no second file. The class names tie it to the code that writes the markup, and a
 * name changed on one side only leaves those elements unstyled. For the map's lines that shows at
 * once, since an SVG path is filled black unless told otherwise. Trip and speed colours are absent
 * here on purpose of precedence: they arrive as stroke attributes, which a stroke rule in this
 * sheet would override.
 */
#include "report_style.h"

namespace bbkconv {
namespace tools {

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// would otherwise be local to its file. In the raw string, quotes and backslashes stand for
// themselves until the closing delimiter. The trip line is 8 wide under a speed line of 3.5, so
// 2.25 of the trip's colour shows on each side. In print each panel after another starts a new
// page, except the three named by id, whose selector outranks the class rule. The exact colour
// adjustment asks browsers to keep the backgrounds that bars and swatches consist of.
const char kReportStyle[] = R"css(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; background: #eef1f5; color: #1d2430;
  font: 14px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif; }
main { max-width: 1000px; margin: 0 auto; padding: 16px; }
header.title { padding: 8px 4px 12px; }
header.title h1 { margin: 0; font-size: 24px; }
header.title p { margin: 2px 0; color: #4a5568; }
.panel { background: #fff; border: 1px solid #d5dbe3; border-radius: 8px; padding: 12px 16px;
  margin: 0 0 16px; }
.panel h2 { margin: 0 0 8px; font-size: 17px; }
.panel h3 { margin: 14px 0 6px; font-size: 15px; }
svg { display: block; width: 100%; height: auto; }
.note { color: #4a5568; font-style: italic; }
.caption { color: #4a5568; font-size: 12px; margin: 6px 0 0; }
.figures { display: grid; grid-template-columns: repeat(auto-fill, minmax(140px, 1fr)); gap: 8px; }
.figure { border: 1px solid #e2e8f0; border-radius: 6px; padding: 8px 10px; }
.figure-value { font-size: 20px; font-weight: 600; font-variant-numeric: tabular-nums; }
.figure-name { color: #4a5568; font-size: 12px; }
.time-split { display: flex; height: 22px; margin-top: 12px; border-radius: 4px; overflow: hidden;
  font-size: 12px; line-height: 22px; color: #fff; }
.time-split .part { text-align: center; white-space: nowrap; overflow: hidden; }
.part.driving { background: #1f5fbf; } .part.idle { background: #e8590c; }
.part.parked { background: #5c940d; } .part.nodata { background: #adb5bd; color: #1d2430; }
.table-wrap { overflow-x: auto; }
table { border-collapse: collapse; width: 100%; font-size: 13px; }
th, td { padding: 4px 8px; border-bottom: 1px solid #e2e8f0; }
td.num { white-space: nowrap; }
th { text-align: left; background: #f5f7fa; font-weight: 600; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
.swatch-box { display: inline-block; width: 10px; height: 10px; border-radius: 2px;
  margin-right: 6px; }
.map-ground { fill: #f7f5ef; }
.off-trip path { fill: none; stroke: #9aa3ad; stroke-width: 1.5; stroke-dasharray: 4 3; }
.trip-line { fill: none; stroke-width: 8; stroke-linejoin: round; stroke-linecap: round;
  opacity: 0.9; }
.trip path.speed { fill: none; stroke-width: 3.5; stroke-linejoin: round; stroke-linecap: round; }
.stop circle { fill: #fff; stroke: #1d2430; stroke-width: 2; }
.stop text { font-size: 11px; font-weight: 700; text-anchor: middle; fill: #1d2430; }
.start-marker path { fill: #2b8a3e; stroke: #fff; stroke-width: 1.5; }
.end-marker rect { fill: #1d2430; stroke: #fff; stroke-width: 1.5; }
.legend { display: flex; flex-wrap: wrap; gap: 4px 16px; margin-top: 8px; font-size: 12px; }
.legend-title { font-weight: 600; }
.scale-bar text { font-size: 12px; fill: #1d2430; }
.swatch { stroke-width: 5; stroke-linecap: round; }
.scale-bar path { fill: none; stroke: #1d2430; stroke-width: 2; }
.scale-bar text { text-anchor: middle; }
.axis line { stroke: #e2e8f0; stroke-width: 1; }
.axis text, .chart text { font-size: 11px; fill: #4a5568; }
.series path { fill: none; stroke-width: 1.5; stroke-linejoin: round; stroke-linecap: round; }
.band { fill: #1f5fbf; fill-opacity: 0.08; }
.row-ground { fill: #f5f7fa; }
.episode { fill: #c92a2a; }
footer { color: #4a5568; font-size: 12px; padding: 0 4px 16px; }
@media print {
  @page { size: A4; margin: 12mm; }
  body { background: #fff; font-size: 11px; }
  main { max-width: none; padding: 0; }
  .panel { border: none; border-radius: 0; padding: 0; margin: 0 0 8mm; break-inside: avoid; }
  .panel + .panel { break-before: page; }
  #speed, #temperature, #alarms { break-before: auto; }
  svg { max-width: 186mm; }
  .table-wrap { overflow: visible; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)css";

}  // namespace tools
}  // namespace bbkconv
