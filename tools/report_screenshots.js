#!/usr/bin/env node
// Makes the report screenshots the README shows:
//
//   node tools/report_screenshots.js [build/release]
//
// writes the report pages of two examples to a temporary folder with the
// build's tessary_report, opens them in headless Chromium (the one on PATH,
// driven by the playwright-core of tests/browser: run `npm ci` there first)
// and saves docs/report-connector-family.png and
// docs/report-backplane-sections.png.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const repo = path.resolve(__dirname, '..');
const { chromium } = require(path.join(repo, 'tests', 'browser', 'node_modules', 'playwright-core'));
const build = path.resolve(process.argv[2] || path.join(repo, 'build', 'release'));

function onPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter))
    for (const name of names) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  throw new Error('no chromium on PATH');
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tessary-shots-'));
  const examples = ['connector_family.icm', 'backplane_sections.icm'];
  try {
    execFileSync(path.join(build, 'tessary_report'),
                 ['--report=' + work, ...examples.map((e) => path.join('examples', e))], { cwd: repo });
  } catch (error) {
    if (error.status !== 0 && error.status !== 1) throw error;  // 1: a file has ERRORs
  }
  const browser = await chromium.launch({ executablePath: onPath(['chromium', 'chromium-browser']),
                                          args: ['--no-sandbox', '--disable-gpu'] });
  const page = await browser.newPage({ viewport: { width: 1200, height: 1500 }, deviceScaleFactor: 1 });
  // The top of the page: the summary, the findings and the model's drawings.
  await page.goto(pathToFileURL(path.join(work, 'connector_family.icm.html')).href);
  await page.screenshot({ path: path.join(repo, 'docs', 'report-connector-family.png') });
  // A section's heat maps and plots over frequency.
  await page.goto(pathToFileURL(path.join(work, 'backplane_sections.icm.html')).href);
  await page.locator('#section-hx4_5flaunch').screenshot({
    path: path.join(repo, 'docs', 'report-backplane-sections.png') });
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
})().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
