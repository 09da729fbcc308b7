// The Tessary ICM extension: starts the tessary language server for .icm
// files and hands it the user's settings.
'use strict';

const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

// The settings the server reads (version, deep, showInfo).
function serverSettings() {
  const config = vscode.workspace.getConfiguration('tessary');
  return {
    version: config.get('version'),
    deep: config.get('deep'),
    showInfo: config.get('showInfo'),
  };
}

function activate(context) {
  const config = vscode.workspace.getConfiguration('tessary');
  const executable = {
    command: config.get('serverPath'),
    args: config.get('serverArguments'),
    transport: TransportKind.stdio,
  };
  const clientOptions = {
    documentSelector: [
      { scheme: 'file', language: 'icm' },
      { scheme: 'untitled', language: 'icm' },
    ],
    initializationOptions: serverSettings(),
    // A change of the tessary settings is sent as
    // workspace/didChangeConfiguration with { tessary: {...} }.
    synchronize: { configurationSection: 'tessary' },
  };
  client = new LanguageClient('tessary', 'Tessary ICM', { run: executable, debug: executable },
    clientOptions);
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
