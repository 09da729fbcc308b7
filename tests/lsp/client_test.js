// A scripted editor session against the language server, on the npm client
// packages vscode-jsonrpc and vscode-languageserver-protocol.
//
//   node client_test.js <server> <source dir> <model|no-model> [server arguments...]
//
// The server is tessary-lsp, or tessary with the argument --lsp.
// It opens each example and a broken file and waits for their diagnostics,
// jumps from references to their definitions, lists completions at several
// places, edits the broken file and waits for the new diagnostics, and, with
// the checks held back, sees that no older version's diagnostics come after
// a newer one's.  Each step throws on a wrong answer; the exit status is 0
// only when every step passed.  Without the document model in the build the
// steps that need it (definitions, outline, names) are left out.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
let rpc;
let lsp;
try {
  rpc = require('vscode-jsonrpc/node');
  lsp = require('vscode-languageserver-protocol');
} catch (e) {
  // Skipped (status 77) until `npm ci` has installed the client packages.
  console.log(`skipped: the client packages are not installed (npm ci in ${__dirname})`);
  process.exit(77);
}

const [server, sourceDir, modelArg, ...serverArgs] = process.argv.slice(2);
const withModel = modelArg === 'model';
const examples = path.join(sourceDir, 'examples');
const fixtures = path.join(sourceDir, 'tests', 'lsp', 'fixtures');

function uriOf(file) {
  return 'file://' + file.split('/').map(encodeURIComponent).join('/');
}

// One server process with its connection; diagnostics are kept per URI as
// they arrive, in order.
class Session {
  constructor(initializationOptions = {}) {
    this.process = spawn(server, serverArgs, { stdio: ['pipe', 'pipe', 'inherit'] });
    this.connection = rpc.createMessageConnection(
      new rpc.StreamMessageReader(this.process.stdout),
      new rpc.StreamMessageWriter(this.process.stdin));
    this.published = new Map();
    this.waiters = [];
    this.connection.onNotification(lsp.PublishDiagnosticsNotification.type, (params) => {
      if (!this.published.has(params.uri)) this.published.set(params.uri, []);
      this.published.get(params.uri).push(params);
      this.waiters = this.waiters.filter((w) => !w());
    });
    this.connection.listen();
    this.initializationOptions = initializationOptions;
    this.texts = new Map();
  }

  async start() {
    const result = await this.connection.sendRequest(lsp.InitializeRequest.type, {
      processId: process.pid, rootUri: null, capabilities: {},
      initializationOptions: this.initializationOptions,
    });
    await this.connection.sendNotification(lsp.InitializedNotification.type, {});
    return result;
  }

  // Resolves with the diagnostics of `uri` for `version` once they arrive.
  diagnosticsFor(uri, version, timeoutMs = 20000) {
    return new Promise((resolve, reject) => {
      const found = () => {
        const list = this.published.get(uri) || [];
        const hit = list.find((p) => p.version === version);
        if (hit) resolve(hit.diagnostics);
        return Boolean(hit);
      };
      if (found()) return;
      const timer = setTimeout(() => reject(new Error(`no diagnostics for ${uri} v${version}`)), timeoutMs);
      this.waiters.push(() => { const done = found(); if (done) clearTimeout(timer); return done; });
    });
  }

  async open(file, version = 1, text = fs.readFileSync(file, 'latin1')) {
    const uri = uriOf(file);
    this.texts.set(uri, text);
    await this.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
      textDocument: { uri, languageId: 'icm', version, text },
    });
    return uri;
  }

  async change(uri, version, text) {
    this.texts.set(uri, text);
    await this.connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
      textDocument: { uri, version }, contentChanges: [{ text }],
    });
  }

  request(type, params) { return this.connection.sendRequest(type, params); }

  async stop() {
    await this.connection.sendRequest(lsp.ShutdownRequest.type);
    await this.connection.sendNotification(lsp.ExitNotification.type);
    const status = await new Promise((resolve) => this.process.on('exit', resolve));
    this.connection.dispose();
    return status;
  }
}

// The 0-based line of the first line of `text` that starts with `start`.
function lineOf(text, start) {
  const index = text.split('\n').findIndex((l) => l.startsWith(start));
  assert.notEqual(index, -1, `no line starts with ${start}`);
  return index;
}

function labels(completion) {
  const items = Array.isArray(completion) ? completion : completion.items;
  return items.map((i) => i.label);
}

async function examplesCheckClean(session) {
  // Each shipped example checks clean when its [ICM Ver] is honoured.
  for (const name of fs.readdirSync(examples).filter((f) => f.endsWith('.icm')).sort()) {
    const uri = await session.open(path.join(examples, name));
    const diagnostics = await session.diagnosticsFor(uri, 1);
    assert.deepEqual(diagnostics, [], `${name} should check clean`);
  }
}

async function brokenFileAndEdits(session) {
  const file = path.join(fixtures, 'broken.icm');
  const uri = await session.open(file);
  const shown = (list) => list.map((d) => [d.severity, d.code, d.range.start.line, d.range.start.character]);
  // Line 41 names node map tw2_far, which the family does not have; line 55
  // gives the method "Lumpy", which is refused, and Lumped is assumed.
  const diagnostics = await session.diagnosticsFor(uri, 1);
  assert.deepEqual(shown(diagnostics), [
    [1, 'ICM3205', 40, 0],
    [2, 'ICM2715', 54, 0],
    [1, 'ICM2724', 54, 24],
  ]);
  const refused = diagnostics.find((d) => d.code === 'ICM2724');
  assert.equal(refused.message, "'Lumpy' is not one of: 'Lumped', or 'Distributed'.");
  assert.deepEqual(refused.range, { start: { line: 54, character: 24 }, end: { line: 54, character: 29 } });
  assert.match(refused.codeDescription.href, /#icm2724$/);

  // Mending the method leaves the node map.
  let text = session.texts.get(uri).replace('Lumpy', 'Lumped');
  await session.change(uri, 2, text);
  assert.deepEqual(shown(await session.diagnosticsFor(uri, 2)), [[1, 'ICM3205', 40, 0]]);
  // Mending the node map leaves nothing; a new mistake shows at once.
  text = text.replace('tw2_far', 'tw2_end');
  await session.change(uri, 3, text);
  assert.deepEqual(await session.diagnosticsFor(uri, 3), []);
  text = text.replace('ICM_model_type          MLM', 'ICM_model_type          MLX');
  await session.change(uri, 4, text);
  const wrongType = await session.diagnosticsFor(uri, 4);
  assert.ok(wrongType.some((d) => d.severity === 1 && d.code === 'ICM2420' && d.range.start.line === 29),
    'MLX is not a model type');
}

async function definitionsAndReferences(session) {
  const file = path.join(examples, 'connector_family.icm');
  const uri = uriOf(file);
  const text = fs.readFileSync(file, 'latin1');
  const at = (line, character) => ({ textDocument: { uri }, position: { line, character } });
  // Model_pinmap bx8_board_a (line 41) to its [ICM Pin Map] (line 80).
  const pinmapUse = lineOf(text, 'Model_pinmap   bx8_board_a');
  let target = await session.request(lsp.DefinitionRequest.type, at(pinmapUse, 17));
  assert.equal(target.uri, uri);
  assert.equal(target.range.start.line, lineOf(text, '[ICM Pin Map]           bx8_board_a'));
  assert.deepEqual(target.range, { start: { line: 79, character: 24 }, end: { line: 79, character: 35 } });
  // Section Len=0.0012 bx8_stub (two uses) to its [Begin ICM Section].
  const stubUse = lineOf(text, 'Section Len=0.0012 bx8_stub');
  target = await session.request(lsp.DefinitionRequest.type, at(stubUse, 20));
  assert.equal(target.range.start.line, lineOf(text, '[Begin ICM Section]     bx8_stub'));
  const uses = await session.request(lsp.ReferencesRequest.type,
    { ...at(stubUse, 20), context: { includeDeclaration: false } });
  assert.deepEqual(uses.map((u) => u.range.start.line), [43, 47]);
  // The model list entry to its [Begin ICM Model].
  target = await session.request(lsp.DefinitionRequest.type, at(lineOf(text, 'bx8_mated'), 2));
  assert.equal(target.range.start.line, lineOf(text, '[Begin ICM Model]       bx8_mated'));
  // A word that names nothing has no definition.
  assert.equal(await session.request(lsp.DefinitionRequest.type, at(lineOf(text, 'Pin_order'), 2)), null);

  // The nodal path of the cable: N_section ... twinax to its section.
  const cable = path.join(examples, 'cable_assembly.icm');
  const cableText = fs.readFileSync(cable, 'latin1');
  const cableAt = (line, character) => ({ textDocument: { uri: uriOf(cable) }, position: { line, character } });
  target = await session.request(lsp.DefinitionRequest.type, cableAt(37, 42));
  assert.equal(target.range.start.line, lineOf(cableText, '[Begin ICM Section]     twinax'));

  // The hover on a section's name says what it is.
  const hover = await session.request(lsp.HoverRequest.type, at(stubUse, 20));
  assert.equal(hover.contents.value, 'Section bx8_stub: Distributed, 4 x 4');

  // The outline: header, family with its model and pin maps, the sections.
  const outline = await session.request(lsp.DocumentSymbolRequest.type, { textDocument: { uri } });
  assert.deepEqual(outline.map((s) => s.name), ['Header', 'BX-8', 'bx8_pad_a', 'bx8_stub', 'bx8_contact', 'bx8_pad_b']);
  assert.deepEqual(outline[1].children.map((s) => s.name), ['bx8_mated', 'bx8_board_a', 'bx8_board_b']);
  assert.deepEqual(outline[3].children.map((s) => s.name), ['Inductance Matrix', 'Capacitance Matrix']);

  // The S-parameter file of the backplane links to the file beside it.
  const backplane = path.join(examples, 'backplane_sections.icm');
  const links = await session.request(lsp.DocumentLinkRequest.type, { textDocument: { uri: uriOf(backplane) } });
  assert.deepEqual(links.map((l) => l.target), [uriOf(path.join(examples, 'hx4_mated.s4p'))]);
}

async function completions(session) {
  const original = fs.readFileSync(path.join(examples, 'connector_family.icm'), 'latin1');
  // An empty line after the first pin map's Pin_order, a line after the
  // tree path's first Model_pinmap with a second one begun, and a "[" before
  // the first section.
  const edited = original
    .replace('Pin_order               Row_ordered\n', 'Pin_order               Row_ordered\n\n')
    .replace('Model_pinmap   bx8_board_a\n', 'Model_pinmap   bx8_board_a\n\nModel_pinmap \n')
    .replace('[Begin ICM Section]     bx8_pad_a', '[\n[Begin ICM Section]     bx8_pad_a');
  const lines = edited.split('\n');
  const file = path.join(fixtures, 'connector_edit.icm');
  const uri = await session.open(file, 1, edited);
  const at = (line, character) => ({ textDocument: { uri }, position: { line, character } });
  const complete = async (line, character) =>
    labels(await session.request(lsp.CompletionRequest.type, at(line, character)));

  const underPath = lines.indexOf('Model_pinmap   bx8_board_a') + 1;
  const pathWords = await complete(underPath, 0);
  assert.ok(pathWords.includes('Model_pinmap') && pathWords.includes('Fork') && pathWords.includes('Section'));
  assert.ok(!pathWords.includes('Pin_order'), 'Pin_order belongs to [ICM Pin Map]');
  assert.ok(!pathWords.includes('N_section'), 'N_section belongs to [Nodal Path Description]');

  const underPinMap = lines.indexOf('Pin_order               Row_ordered') + 1;
  const pinMapWords = await complete(underPinMap, 0);
  assert.deepEqual(pinMapWords, ['Pin_order', 'Num_of_rows=', 'Num_of_columns=', 'Pin_list']);

  const keywords = await complete(lines.indexOf('['), 1);
  assert.ok(keywords.includes('[Begin ICM Section]') && keywords.includes('[ICM Pin Map]'));
  assert.equal(keywords.length, 40);

  const methods = await complete(lines.findIndex((l) => l.startsWith('[Derivation Method]')),
    '[Derivation Method]     '.length);
  assert.deepEqual(methods, ['Lumped', 'Distributed']);

  await session.diagnosticsFor(uri, 1);
  if (withModel) {
    const names = await complete(lines.indexOf('Model_pinmap '), 'Model_pinmap '.length);
    assert.deepEqual(names.sort(), ['bx8_board_a', 'bx8_board_b']);
  }
}

// With each check held back, versions 2 and 3 arrive while version 1 is
// being checked: version 2 gives way to 3 before it begins and version 1's
// result is stale when it is done, so 3 is the only one published.
async function staleVersionsDropped() {
  const session = new Session({ testCheckDelayMilliseconds: 400 });
  await session.start();
  const file = path.join(fixtures, 'broken.icm');
  const broken = fs.readFileSync(file, 'latin1');
  const uri = await session.open(file, 1, broken);
  await session.change(uri, 2, broken.replace('Lumpy', 'Lumped'));
  await session.change(uri, 3, broken.replace('Lumpy', 'Lumped').replace('tw2_far', 'tw2_end'));
  assert.deepEqual(await session.diagnosticsFor(uri, 3), []);
  // Longer than one more held-back check: anything late would be here.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.deepEqual(session.published.get(uri).map((p) => p.version), [3]);
  assert.equal(await session.stop(), 0);
}

async function errors() {
  const session = new Session();
  // A request before initialize.
  await assert.rejects(session.request(lsp.DocumentSymbolRequest.type, { textDocument: { uri: 'file:///x.icm' } }),
    (e) => e.code === -32002);
  await session.start();
  await assert.rejects(session.connection.sendRequest('tessary/noSuchMethod', {}), (e) => e.code === -32601);
  await assert.rejects(session.request(lsp.DefinitionRequest.type, { textDocument: {} }), (e) => e.code === -32602);
  assert.equal(await session.stop(), 0);
}

async function main() {
  const session = new Session();
  const init = await session.start();
  assert.equal(init.capabilities.textDocumentSync.change, lsp.TextDocumentSyncKind.Full);
  await examplesCheckClean(session);
  await brokenFileAndEdits(session);
  if (withModel) await definitionsAndReferences(session);
  await completions(session);
  assert.equal(await session.stop(), 0);
  await staleVersionsDropped();
  await errors();
  console.log('language server session: all steps passed' + (withModel ? '' : ' (without the document model)'));
}

main().catch((e) => { console.error(e); process.exit(1); });
