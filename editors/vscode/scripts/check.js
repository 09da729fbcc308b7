// The extension's build step: the files package.json names exist and parse,
// the grammar's rules compile as regular expressions and colour the lines of
// a small ICM sample as expected, and extension.js loads its dependencies'
// module names.  Fails with a message on the first fault.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');
const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));

for (const language of manifest.contributes.languages)
  JSON.parse(fs.readFileSync(path.join(root, language.configuration), 'utf8'));
const grammars = manifest.contributes.grammars;
assert.equal(grammars.length, 1);
const grammar = JSON.parse(fs.readFileSync(path.join(root, grammars[0].path), 'utf8'));
assert.equal(grammar.scopeName, grammars[0].scopeName);

// The rules in JavaScript's dialect: the grammar keeps to what both it and
// Oniguruma read, so a rule that does not compile here is wrong there too.
const rules = {};
for (const [name, rule] of Object.entries(grammar.repository)) {
  rules[name] = new RegExp(rule.match.replace(/\(\?i:/g, '(?:'), rule.match.includes('(?i:') ? 'i' : '');
}
for (const entry of grammar.patterns) assert.ok(rules[entry.include.slice(1)], entry.include);

// Which rule takes each sample line first (rules in the grammar's order).
const first = (line) => grammar.patterns.map((p) => p.include.slice(1)).find((n) => rules[n].test(line));
const samples = [
  ['| a comment', 'comment'],
  ['[Begin ICM Section]     bx8_pad_a', 'block-keyword'],
  ['[End ICM Model]', 'block-keyword'],
  ['[Capacitance Matrix]    Full_matrix', 'matrix-keyword'],
  ['[ICM Pin Map]           bx8_board_a', 'keyword'],
  ['[Derivation Method]     Lumped', 'keyword'],
  ['Model_pinmap   bx8_board_a', 'subparameter'],
  [' 0.35n  0.08n', 'number'],
];
for (const [line, rule] of samples) assert.equal(first(line), rule, line);
assert.deepEqual(' 0.35n  -0.04p 12 1e-3'.match(new RegExp(rules.number.source, 'g')).map((s) => s.trim()),
  ['0.35n', '-0.04p', '12', '1e-3']);

// The extension's entry and the client module it loads.
assert.ok(fs.existsSync(path.join(root, manifest.main)), manifest.main);
require.resolve('vscode-languageclient/node', { paths: [root] });
console.log('tessary-icm: manifest, grammar and entry checked');
