// The style sheet and the script every report page carries inline.
//
// The page reads the same without the script: the script only shows the
// severity filter and the sort button (hidden until it runs), hides and
// shows the findings' rows and reorders them by line.
#pragma once

namespace tessary::report {

// The class names here are a contract with the code that writes the markup: topology.cpp's
// section, missing, wire, tie and stub get their strokes only from these rules, and an SVG line
// without a stroke does not show. Rule order matters too. The empty, swath-region and swath-edge
// cells have equal specificity, so the later swath-edge hatching wins over both earlier
// backgrounds, and moving it up would hide the edges. A source line that is both targeted and
// noted takes the target colour, because that selector is the more specific. The text must not
// contain the raw string's closing delimiter.
inline constexpr const char* page_style = R"css(
:root{--ink:#1d2433;--muted:#5b6577;--line:#d5dae3;--panel:#f6f7f9;--accent:#2c5fa8;
--error:#b3261e;--warning:#a15c00;--info:#2c5fa8;--debug:#6b6b6b}
*{box-sizing:border-box}
body{margin:0;font:14px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;color:var(--ink);background:#fff}
header.top{background:#1d2433;color:#fff;padding:14px 24px}
header.top h1{margin:0;font-size:20px;font-weight:600;word-break:break-all}
header.top nav a{color:#c9d6f0;margin-right:16px;text-decoration:none}
main{padding:8px 24px 40px;max-width:1400px}
h2{font-size:18px;border-bottom:1px solid var(--line);padding-bottom:4px;margin-top:28px}
h3{font-size:16px;margin:22px 0 8px}
h4{font-size:14px;margin:16px 0 6px;color:var(--muted)}
dl.facts{display:grid;grid-template-columns:max-content 1fr;gap:3px 16px;margin:8px 0}
dl.facts dt{color:var(--muted)}dl.facts dd{margin:0}
.counts span{display:inline-block;padding:1px 8px;border-radius:10px;margin-right:6px;background:var(--panel)}
.counts .n-error{color:#fff;background:var(--error)}.counts .n-warning{color:#fff;background:var(--warning)}
.banner{border-left:4px solid var(--error);background:#fdecea;padding:6px 10px;margin:8px 0}
table.findings{border-collapse:collapse;width:100%}
table.findings th,table.findings td{border-bottom:1px solid var(--line);padding:3px 8px;text-align:left;vertical-align:top}
table.findings th{background:var(--panel);position:sticky;top:0}
table.findings td.line{text-align:right;font-variant-numeric:tabular-nums}
.sev{font-weight:600}.sev-ERROR .sev,.note-ERROR b{color:var(--error)}.sev-WARNING .sev,.note-WARNING b{color:var(--warning)}
.sev-INFO .sev,.note-INFO b{color:var(--info)}.sev-DEBUG .sev,.note-DEBUG b{color:var(--debug)}
#finding-controls{margin:6px 0 8px}#finding-controls label{margin-right:14px}
button{font:inherit;padding:2px 8px;border:1px solid var(--line);background:#fff;border-radius:4px;cursor:pointer}
.source{font:12px/1.5 ui-monospace,"DejaVu Sans Mono",monospace;border:1px solid var(--line);background:#fbfbfc;overflow-x:auto}
.source .l{display:flex;white-space:pre}
.source .l:target{background:#fff6c7}
.source .n{flex:none;width:7ch;text-align:right;padding-right:1ch;color:var(--muted);user-select:none;text-decoration:none;border-right:1px solid var(--line);margin-right:1ch}
.source .t{flex:none}
.source .notes{margin-left:2ch;white-space:normal;font-family:system-ui,sans-serif}
.source .has-note{background:#fff4f2}
.source .gap{padding:2px 8ch;color:var(--muted);background:var(--panel);font-style:italic}
.finding-note{display:inline-block;margin-right:8px}
.finding-note a{text-decoration:none}
.note{color:var(--muted);font-size:13px;margin:4px 0}
figure{margin:10px 0 18px}figcaption{font-weight:600;margin-bottom:4px}
.minor{color:var(--muted);font-weight:400;font-size:12px}
.scroll{overflow-x:auto;max-width:100%}
svg text{font:12px system-ui,"DejaVu Sans",sans-serif;fill:var(--ink)}
svg text.minor{font-size:11px;fill:var(--muted)}
svg rect.section{fill:#e8f0fb;stroke:#2c5fa8;stroke-width:1.2}
svg rect.section.missing{fill:#fdecea;stroke:var(--error);stroke-dasharray:4 2}
svg rect.pin-map,svg rect.node-map{fill:#eaf6ec;stroke:#2d7a3e;stroke-width:1.2}
svg line.wire{stroke:#48556a;stroke-width:1.5}svg line.tie{stroke:#2d7a3e;stroke-width:1;stroke-dasharray:3 3}
svg line.stub{stroke:#48556a;stroke-width:3}svg circle.junction{fill:#48556a}
svg g.node circle{fill:#fff;stroke:#48556a;stroke-width:1.5}
svg rect.frame{fill:none;stroke:#9aa3b2}svg line.grid{stroke:#e3e6ec}
svg polyline.series{fill:none;stroke-width:1.8}svg polyline.thin{stroke:#b8bfcc;stroke-width:.7}
ul.legend{list-style:none;padding:0;margin:4px 0;display:flex;flex-wrap:wrap;gap:4px 14px;font-size:12px}
.swatch{display:inline-block;width:12px;height:12px;border:1px solid #9aa3b2;vertical-align:-2px;margin-right:4px}
.swatch.thin{background:#b8bfcc}
table.pin-grid{border-collapse:separate;border-spacing:3px}
table.pin-grid td{border:1px solid var(--line);min-width:46px;padding:2px 4px;text-align:center;font-size:12px;background:#fff}
table.pin-grid td small{display:block;color:var(--muted);font-size:10px}
table.pin-grid td.empty{border-style:dashed;background:transparent}
table.pin-grid td.swath-region{background:#eef3fb}
table.pin-grid td.swath-pin{border:2px solid #2c5fa8}
table.pin-grid td.swath-edge{background:repeating-linear-gradient(45deg,#f1f2f5,#f1f2f5 4px,#fff 4px,#fff 8px)}
ol.pin-list{columns:4 180px;font-size:12px}ol.pin-list li.swath-pin{color:#2c5fa8;font-weight:600}
.model,.section-block{border:1px solid var(--line);border-radius:6px;padding:4px 16px 8px;margin:14px 0}
.grid2{display:flex;flex-wrap:wrap;gap:8px 28px;align-items:flex-start}
table.index{border-collapse:collapse}table.index td,table.index th{border-bottom:1px solid var(--line);padding:4px 12px;text-align:left}
)css";

inline constexpr const char* page_script = R"js(
(function () {
  var table = document.getElementById('findings-table');
  var controls = document.getElementById('finding-controls');
  if (!table || !controls) return;
  controls.hidden = false;
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var shownCount = document.getElementById('findings-shown');
  function apply() {
    var shown = {};
    controls.querySelectorAll('input[data-severity]').forEach(function (box) {
      shown[box.getAttribute('data-severity')] = box.checked;
    });
    var visible = 0;
    rows.forEach(function (row) {
      row.hidden = !shown[row.getAttribute('data-severity')];
      if (!row.hidden) visible++;
    });
    if (shownCount) shownCount.textContent = visible + ' of ' + rows.length + ' shown';
  }
  controls.addEventListener('change', apply);
  var button = document.getElementById('sort-by-line');
  var byLine = false;
  button.addEventListener('click', function () {
    byLine = !byLine;
    var order = rows.slice();
    if (byLine) order.sort(function (a, b) {
      return (+a.getAttribute('data-line') - +b.getAttribute('data-line')) ||
             (+a.getAttribute('data-order') - +b.getAttribute('data-order'));
    });
    order.forEach(function (row) { body.appendChild(row); });
    button.setAttribute('aria-pressed', byLine ? 'true' : 'false');
    button.textContent = byLine ? 'Show in file order' : 'Sort by line';
  });
  apply();
})();
)js";

}  // namespace tessary::report
