// Opens the report pages of the examples (and of a file with ERRORs) in
// headless Chromium and checks what they draw against what the files say.
//
//   node report_pages.test.js
//
// with TESSARY (the checker), TESSARY_REPORT (the page writer), EXAMPLES
// (the examples folder) and CHROMIUM (the browser) in the environment.  The
// pages are written to a fresh folder under the system's temporary folder.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch (error) {
  throw new Error('playwright-core is not installed: run `npm ci` in tests/browser');
}

const tessary = process.env.TESSARY;
const writer = process.env.TESSARY_REPORT;
const examples = process.env.EXAMPLES;
const fixtures = path.join(__dirname, 'fixtures');
const inputs = [
  path.join(examples, 'backplane_sections.icm'),
  path.join(examples, 'cable_assembly.icm'),
  path.join(examples, 'connector_family.icm'),
  path.join(examples, 'legacy_riser.icm'),
  path.join(fixtures, 'broken_fork.icm'),
];

let work;
let browser;

// Writes the pages of `files` into `folder`; returns the writer's status.
function writePages(folder, files) {
  const run = spawnSync(writer, ['--report=' + folder, ...files], { encoding: 'utf8' });
  assert.equal(run.stderr, '', 'the page writer complains');
  return run.status;
}

// A file like cable_assembly.icm whose paddle card has a 70 x 70 diagonal
// resistance matrix: its heat map must come in blocks.
function writeLargeMatrixFile(folder) {
  const text = fs.readFileSync(path.join(examples, 'cable_assembly.icm'), 'latin1');
  const values = Array.from({ length: 70 }, (_, i) => ' ' + (0.05 + i * 0.001).toFixed(3)).join('\n');
  const changed = text.replace('[Resistance Matrix]     Diagonal_matrix\n 0.08\n 0.08\n',
                               '[Resistance Matrix]     Diagonal_matrix\n' + values + '\n');
  assert.notEqual(changed, text);
  const file = path.join(folder, 'large_matrix.icm');
  fs.writeFileSync(file, changed, 'latin1');
  return file;
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'tessary-report-'));
  const large = writeLargeMatrixFile(work);
  // Status 1: legacy_riser and broken_fork have ERRORs.
  assert.equal(writePages(path.join(work, 'pages'), [...inputs, large]), 1);
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM,
                                    args: ['--no-sandbox', '--disable-gpu'] });
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// Opens a page and fails on any console error, page error or failed request.
async function open(name, options = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console: ' + message.text());
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('requestfailed', (request) => problems.push('failed request: ' + request.url()));
  page.on('request', (request) => {
    if (!request.url().startsWith('file:')) problems.push('network request: ' + request.url());
  });
  await page.goto(pathToFileURL(path.join(work, 'pages', name)).href);
  await page.waitForLoadState('load');
  return { page, context, problems };
}

async function close({ context, problems }) {
  await context.close();
  assert.deepEqual(problems, []);
}

// The findings `tessary -v` prints for a file: one line each.
function printedFindings(file) {
  const run = spawnSync(tessary, ['-v', file], { encoding: 'latin1' });
  return run.stdout.split('\n').concat(run.stderr.split('\n'))
    .filter((line) => /^(ERROR|WARNING|INFO) \(Line /.test(line));
}

test('every page loads cleanly and lists one row per finding', async () => {
  for (const input of inputs) {
    const opened = await open(path.basename(input) + '.html');
    const rows = await opened.page.$$eval('#findings-table tbody tr', (trs) =>
      trs.map((tr) => [tr.dataset.severity, tr.dataset.line, tr.cells[3].textContent]));
    const printed = printedFindings(input).map((line) => {
      const m = /^(\w+) \(Line (\d+)\/Col \d+\) (.*)$/.exec(line);
      return [m[1], m[2], m[3]];
    });
    assert.deepEqual(rows.map((r) => [r[0], r[1]]).sort(), printed.map((r) => [r[0], r[1]]).sort(),
                     input);
    // Each row links to its line, and the line is in the source view with
    // the finding beside it.
    const links = await opened.page.$$eval('#findings-table tbody tr', (trs) => trs.map((tr) => {
      const a = tr.querySelector('a');
      const target = a && document.querySelector(a.getAttribute('href'));
      return [tr.dataset.line, a ? a.getAttribute('href') : null,
              target ? target.querySelectorAll('.finding-note').length : 0];
    }));
    for (const [line, href, notes] of links) {
      assert.equal(href, '#L' + line);
      assert.ok(notes >= 1, `line ${line} of ${input} shows no finding`);
    }
    await close(opened);
  }
});

test('tree paths draw their sections in path order, Forks as branches', async () => {
  const cases = [
    // page, all section boxes in path order, those of the main path, Forks
    ['connector_family.icm.html', ['bx8_pad_a', 'bx8_stub', 'bx8_contact', 'bx8_stub', 'bx8_pad_b'],
     ['bx8_pad_a', 'bx8_contact', 'bx8_pad_b'], 2],
    ['backplane_sections.icm.html', ['hx4_launch', 'hx4_body', 'hx4_launch'],
     ['hx4_launch', 'hx4_body', 'hx4_launch'], 0],
    ['legacy_riser.icm.html', ['riser_body'], ['riser_body'], 0],
    ['broken_fork.icm.html', ['bf2_body', 'bf2_missing', 'bf2_body'], ['bf2_body', 'bf2_body'], 1],
  ];
  for (const [name, sections, main, forks] of cases) {
    const opened = await open(name);
    const drawn = await opened.page.$$eval('svg.tree-path .section-box', (gs) =>
      gs.map((g) => [g.dataset.name, g.dataset.branch, g.querySelector('text').textContent]));
    assert.deepEqual(drawn.map((d) => d[0]), sections, name);
    assert.deepEqual(drawn.map((d) => d[2]), sections, name + ': the boxes\' labels');
    assert.deepEqual(drawn.filter((d) => d[1] === '0').map((d) => d[0]), main, name);
    assert.equal(await opened.page.locator('svg.tree-path g.fork').count(), forks, name);
    // Every branch lies below the main path, and the pin maps at its ends.
    const lanes = await opened.page.$$eval('svg.tree-path .section-box rect', (rs) =>
      rs.map((r) => +r.getAttribute('y')));
    const mainY = Math.min(...lanes);
    drawn.forEach((d, i) => assert.ok(d[1] === '0' ? lanes[i] === mainY : lanes[i] > mainY));
    await close(opened);
  }
  // The Forks of connector_family end as stubs; the section no block
  // defines is drawn as missing.
  const family = await open('connector_family.icm.html');
  assert.equal(await family.page.locator('svg.tree-path line.stub').count(), 2);
  assert.deepEqual(await family.page.$$eval('svg.tree-path .pin-map-box', (gs) => gs.map((g) => g.dataset.name)),
                   ['bx8_board_a', 'bx8_board_b']);
  await close(family);
  const broken = await open('broken_fork.icm.html');
  assert.deepEqual(await broken.page.$$eval('svg.tree-path rect.missing', (rs) =>
    rs.map((r) => r.parentElement.dataset.name)), ['bf2_missing']);
  await close(broken);
});

test('nodal paths draw their N_sections and nodes', async () => {
  const cases = [
    ['cable_assembly.icm.html', ['paddle_card', 'twinax', 'paddle_card'],
     ['a_p', 'a_n', 'c1_p', 'c1_n', 'c2_p', 'c2_n', 'b_p', 'b_n'], ['tw2_end', 'tw2_end']],
    ['backplane_sections.icm.html', ['hx4_sparam'], ['bp1', 'bp2', 'dc1', 'dc2'],
     ['hx4_backplane_nodes', 'hx4_daughter_nodes']],
  ];
  for (const [name, sections, nodes, maps] of cases) {
    const opened = await open(name);
    const names = (selector) => opened.page.$$eval(selector, (gs) => gs.map((g) => g.dataset.name));
    assert.deepEqual(await names('svg.nodal-path .n-section'), sections, name);
    assert.deepEqual((await names('svg.nodal-path .node')).sort(), [...nodes].sort(), name);
    assert.deepEqual(await names('svg.nodal-path .node-map-box'), maps, name);
    await close(opened);
  }
});

test('pin maps are grids or lists with the swath marked', async () => {
  const family = await open('connector_family.icm.html');
  const grid = await family.page.$$eval('.pin-map[data-name="bx8_board_a"] table.pin-grid tr', (trs) =>
    trs.map((tr) => Array.from(tr.cells, (td) => td.dataset.pin)));
  assert.deepEqual(grid, [['A1', 'A2', 'A3', 'A4', 'A5', 'A6', 'A7', 'A8'],
                          ['B1', 'B2', 'B3', 'B4', 'B5', 'B6', 'B7', 'B8']]);
  // All 16 pins are swath pins; the swath's own grid shades its left and
  // right columns (Left_edge=1, Right_edge=1), 2 rows each.
  assert.equal(await family.page.locator('.pin-map[data-name="bx8_board_a"] td.swath-pin').count(), 16);
  assert.deepEqual(await family.page.$$eval('figure.swath td.swath-edge', (tds) => tds.map((td) => td.textContent)),
                   ['A1', 'A8', 'B1', 'B8']);
  await close(family);
  // Column_ordered: A1 B1 A2 B2 fill the columns one after the other.
  const broken = await open('broken_fork.icm.html');
  assert.deepEqual(await broken.page.$$eval('.pin-map[data-name="bf2_pins"] table.pin-grid tr', (trs) =>
    trs.map((tr) => Array.from(tr.cells, (td) => td.dataset.pin))), [['A1', 'A2'], ['B1', 'B2']]);
  await close(broken);
  const riser = await open('legacy_riser.icm.html');
  assert.deepEqual(await riser.page.$$eval('.pin-map[data-name="rs8_pins"] ol.pin-list li', (lis) =>
    lis.map((li) => li.dataset.pin)), ['1', '2', '3', '4']);
  await close(riser);
});

test('heat maps have a cell per entry, in blocks above 64 x 64', async () => {
  const cases = [
    // page, [section, keyword, n] of each heat map in page order
    ['backplane_sections.icm.html', [['hx4_launch', 'Resistance', 4], ['hx4_launch', 'Inductance', 4],
      ['hx4_launch', 'Capacitance', 4], ['hx4_launch', 'Conductance', 4],
      ['hx4_body', 'Resistance', 4], ['hx4_body', 'Inductance', 4]]],
    ['cable_assembly.icm.html', [['paddle_card', 'Resistance', 2], ['paddle_card', 'Inductance', 2],
      ['paddle_card', 'Capacitance', 2], ['twinax', 'Resistance', 2], ['twinax', 'Inductance', 2],
      ['twinax', 'Capacitance', 2], ['twinax', 'Conductance', 2]]],
    ['broken_fork.icm.html', [['bf2_body', 'Inductance', 3], ['bf2_body', 'Capacitance', 3]]],
  ];
  for (const [name, maps] of cases) {
    const opened = await open(name);
    const drawn = await opened.page.$$eval('svg.heat-map', (svgs) => svgs.map((svg) => [
      svg.closest('.section-block').dataset.name, svg.closest('.matrix-keyword').dataset.keyword,
      svg.querySelectorAll('rect.cell').length]));
    assert.deepEqual(drawn, maps.map(([s, k, n]) => [s, k, n * n]), name);
    await close(opened);
  }
  // The cell at row 1, column 2 of paddle_card's inductance is 0.9n of 2.1n,
  // so lighter than the diagonal, and red (positive); the capacitance's is
  // -0.21p: blue.
  const cable = await open('cable_assembly.icm.html');
  const fills = await cable.page.$$eval('#section-paddle_5fcard svg.heat-map', (svgs) =>
    svgs.map((svg) => Array.from(svg.querySelectorAll('rect.cell'), (r) => r.getAttribute('fill'))));
  const [, inductance, capacitance] = fills;
  assert.equal(inductance[0], inductance[3]);
  assert.notEqual(inductance[1], inductance[0]);
  const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  assert.ok(rgb(inductance[1])[0] > rgb(inductance[1])[2], 'a positive entry is red');
  assert.ok(rgb(capacitance[1])[2] > rgb(capacitance[1])[0], 'a negative entry is blue');
  await close(cable);
  // 70 x 70 in blocks of 2: 35 x 35 cells, and the caption says so.
  const large = await open('large_matrix.icm.html');
  const first = large.page.locator('#section-paddle_5fcard figure.heat-figure').first();
  assert.equal(await first.locator('rect.cell').count(), 35 * 35);
  assert.match(await first.locator('figcaption').textContent(), /70 x 70, in blocks of 2 x 2/);
  await close(large);
});

test('plots over frequency have a point per frequency', async () => {
  const opened = await open('backplane_sections.icm.html');
  const plots = await opened.page.$$eval('svg.plot', (svgs) => svgs.map((svg) => [
    svg.closest('.section-block').dataset.name,
    svg.classList.contains('s-parameter-plot') ? 'S' : svg.closest('.matrix-keyword').dataset.keyword,
    Array.from(svg.querySelectorAll('polyline.series'), (p) => [p.dataset.name,
      p.getAttribute('points').trim().split(/\s+/).length])]));
  const diagonal = (letter, count) => [1, 2, 3, 4].map((i) => [letter + i + i, count]);
  assert.deepEqual(plots, [
    ['hx4_launch', 'Resistance', diagonal('R', 3)],
    ['hx4_launch', 'Inductance', diagonal('L', 3)],
    ['hx4_launch', 'Capacitance', diagonal('C', 3)],
    ['hx4_launch', 'Conductance', diagonal('G', 3)],
    ['hx4_body', 'Resistance', diagonal('R', 2)],
    ['hx4_body', 'Inductance', diagonal('L', 2)],
    // |Sii| of each port, then each port's through path: 1-3, 2-4 and back.
    ['hx4_sparam', 'S', [['S11', 3], ['S22', 3], ['S33', 3], ['S44', 3],
                         ['S13', 3], ['S24', 3], ['S31', 3], ['S42', 3]]],
  ]);
  // On a log axis 100 MHz, 1 GHz and 10 GHz are evenly spaced.
  const xs = await opened.page.$eval('svg.diagonal-plot polyline.series', (p) =>
    p.getAttribute('points').trim().split(/\s+/).map((xy) => +xy.split(',')[0]));
  assert.ok(Math.abs((xs[1] - xs[0]) - (xs[2] - xs[1])) < 0.5, `uneven spacing ${xs}`);
  // At 50 MHz |S33| = 0.019 (-34.4 dB) is the lowest value of the plot and
  // |S13| = 0.985 (-0.13 dB) the highest: drawn at its bottom and top edges.
  const firstY = (name) => opened.page.$eval(`svg.s-parameter-plot polyline[data-name="${name}"]`, (p) =>
    +p.getAttribute('points').trim().split(/\s+/)[0].split(',')[1]);
  const frame = await opened.page.$eval('svg.s-parameter-plot rect.frame', (r) =>
    [+r.getAttribute('y'), +r.getAttribute('y') + +r.getAttribute('height')]);
  assert.ok(Math.abs((await firstY('S33')) - frame[1]) < 0.5, `S33 at ${await firstY('S33')}, bottom ${frame[1]}`);
  assert.ok(Math.abs((await firstY('S13')) - frame[0]) < 0.5, `S13 at ${await firstY('S13')}, top ${frame[0]}`);
  await close(opened);
  // One matrix per keyword: no plot over frequency.
  const riser = await open('legacy_riser.icm.html');
  assert.equal(await riser.page.locator('svg.plot').count(), 0);
  await close(riser);
});

test('the severity filter hides and shows rows, and rows sort by line', async () => {
  const opened = await open('legacy_riser.icm.html');
  const { page } = opened;
  const visible = () => page.$$eval('#findings-table tbody tr', (trs) =>
    trs.filter((tr) => !tr.hidden && tr.offsetParent !== null).map((tr) => tr.dataset.severity));
  // legacy_riser.icm: 5 ERRORs and 9 INFOs.
  assert.equal((await visible()).length, 14);
  await page.uncheck('input[data-severity="ERROR"]');
  assert.deepEqual(await visible(), Array(9).fill('INFO'));
  await page.uncheck('input[data-severity="INFO"]');
  assert.deepEqual(await visible(), []);
  await page.check('input[data-severity="ERROR"]');
  assert.deepEqual(await visible(), Array(5).fill('ERROR'));
  await page.check('input[data-severity="INFO"]');
  assert.equal((await visible()).length, 14);
  const lines = () => page.$$eval('#findings-table tbody tr', (trs) => trs.map((tr) => +tr.dataset.line));
  const printed = await lines();
  await page.click('#sort-by-line');
  const sorted = await lines();
  assert.deepEqual(sorted, [...printed].sort((a, b) => a - b));
  assert.notDeepEqual(sorted, printed, 'the check prints these out of line order');
  await page.click('#sort-by-line');
  assert.deepEqual(await lines(), printed);
  await close(opened);
});

test('a file with ERRORs still gives a page with what was built', async () => {
  const opened = await open('broken_fork.icm.html');
  const { page } = opened;
  assert.equal(await page.textContent('#exit-status'), '1');
  assert.equal(await page.locator('.banner').count(), 1);
  // The section the tree path names but no block defines is an ERROR on its
  // Section line (21).
  const errors = await page.$$eval('#findings-table tr[data-severity="ERROR"]', (trs) =>
    trs.map((tr) => [tr.dataset.line, tr.cells[3].textContent]));
  assert.ok(errors.some(([line, text]) => line === '21' && text.includes('bf2_missing')), JSON.stringify(errors));
  assert.deepEqual(await page.$$eval('.section-block', (ds) => ds.map((d) => d.dataset.name)), ['bf2_body']);
  await close(opened);
});

test('without its script the page shows everything and hides the controls', async () => {
  const opened = await open('legacy_riser.icm.html', { javaScriptEnabled: false });
  const { page } = opened;
  assert.equal(await page.locator('#findings-table tbody tr:visible').count(), 14);
  assert.equal(await page.locator('#finding-controls').isVisible(), false);
  assert.ok(await page.locator('svg.tree-path').isVisible());
  await close(opened);
});

test('the index lists every page with its counts', async () => {
  const opened = await open('index.html');
  const rows = await opened.page.$$eval('#index-table tbody tr', (trs) =>
    trs.map((tr) => [tr.querySelector('a').getAttribute('href'), ...Array.from(tr.cells, (td) => td.textContent).slice(1)]));
  assert.deepEqual(rows.map((r) => r[0]), [...inputs.map((i) => path.basename(i) + '.html'), 'large_matrix.icm.html']);
  // legacy_riser.icm: 5 errors, no warnings, 9 infos, status 1.
  assert.deepEqual(rows[3].slice(1), ['5', '0', '9', '1']);
  for (const [href] of rows) assert.ok(fs.existsSync(path.join(work, 'pages', href)), href);
  await close(opened);
});

test('tessary --report writes the same pages and prints what it prints without', () => {
  const folder = path.join(work, 'cli');
  const withReport = spawnSync(tessary, ['-v', '--report=' + folder, ...inputs], { encoding: 'latin1' });
  const without = spawnSync(tessary, ['-v', '--format=text', ...inputs], { encoding: 'latin1' });
  assert.equal(withReport.stdout, without.stdout);
  assert.equal(withReport.stderr, without.stderr);
  assert.equal(withReport.status, without.status);
  for (const name of [...inputs.map((i) => path.basename(i) + '.html'), 'index.html']) {
    const expected = fs.readFileSync(path.join(work, 'pages', name), 'latin1');
    const got = fs.readFileSync(path.join(folder, name), 'latin1');
    if (name === 'index.html') {
      // The writer's index also lists large_matrix.icm.
      assert.equal(got.split('<tr><td>').length, expected.split('<tr><td>').length - 1);
    } else {
      assert.ok(got === expected, name);
    }
  }
  // A page holds one input.
  const refused = spawnSync(tessary, ['--report=' + path.join(work, 'one.html'), ...inputs], { encoding: 'latin1' });
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, /a page holds one input; name a directory for 5 inputs/);
});

test('the same input gives the same bytes', () => {
  const again = path.join(work, 'again');
  writePages(again, inputs);
  for (const input of inputs) {
    const name = path.basename(input) + '.html';
    assert.ok(fs.readFileSync(path.join(work, 'pages', name)).equals(fs.readFileSync(path.join(again, name))), name);
  }
});
