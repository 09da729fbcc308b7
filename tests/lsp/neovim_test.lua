-- A scripted session of Neovim's built-in client against the language server:
--
--   TESSARY_LSP=<tessary-lsp> TESSARY_SOURCE=<source dir> TESSARY_MODEL=model|no-model \
--     nvim --headless --clean -u NONE -c 'luafile tests/lsp/neovim_test.lua'
--
-- It opens the broken fixture and an example, waits for their diagnostics,
-- jumps from a reference to its definition, lists completions under two
-- keywords, and edits the buffer to see new diagnostics.  Neovim ends with
-- status 0 when every step passed, 1 with the first failure's message.

local server = os.getenv('TESSARY_LSP')
local source = os.getenv('TESSARY_SOURCE')
local with_model = os.getenv('TESSARY_MODEL') == 'model'

local published = {}  -- by buffer: { version = diagnostics }

local function fail(message)
  io.stderr:write('neovim session: ' .. message .. '\n')
  vim.cmd('cquit 1')
end

local function check(condition, message)
  if not condition then fail(message) end
end

local client_id = vim.lsp.start_client({
  name = 'tessary',
  cmd = { server },
  root_dir = source,
  handlers = {
    ['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
      local bufnr = vim.uri_to_bufnr(result.uri)
      published[bufnr] = published[bufnr] or {}
      published[bufnr][result.version or -1] = result.diagnostics
      vim.lsp.diagnostic.on_publish_diagnostics(err, result, ctx, config)
    end,
  },
})
check(client_id, 'the server did not start')

-- Opens `path` in a buffer of its own, attached to the server.
local function open(path)
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  local bufnr = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(bufnr, client_id)
  return bufnr
end

-- The diagnostics of the buffer's current version, once they arrive.
local function diagnostics_of(bufnr)
  local arrived = vim.wait(20000, function()
    local version = vim.lsp.util.buf_versions[bufnr]
    return published[bufnr] ~= nil and published[bufnr][version] ~= nil
  end, 20)
  check(arrived, 'no diagnostics for ' .. vim.api.nvim_buf_get_name(bufnr))
  return published[bufnr][vim.lsp.util.buf_versions[bufnr]]
end

local function codes(list)
  local out = {}
  for _, d in ipairs(list) do table.insert(out, string.format('%s@%d', d.code, d.range.start.line)) end
  return table.concat(out, ' ')
end

local function request(bufnr, method, line, character)
  local params = { textDocument = { uri = vim.uri_from_bufnr(bufnr) },
                   position = { line = line, character = character } }
  local answers = vim.lsp.buf_request_sync(bufnr, method, params, 10000)
  check(answers and answers[client_id], 'no answer to ' .. method)
  check(answers[client_id].error == nil, method .. ' failed')
  return answers[client_id].result
end

local function labels(result)
  local out = {}
  for _, item in ipairs(result.items or result) do out[item.label] = true end
  return out
end

-- The broken fixture: the undefined node map on line 41, the refused
-- method on line 55 and the Lumped assumed for it.
local broken = open(source .. '/tests/lsp/fixtures/broken.icm')
check(codes(diagnostics_of(broken)) == 'ICM3205@40 ICM2715@54 ICM2724@54',
      'broken.icm: ' .. codes(diagnostics_of(broken)))

-- Line 55 mended in the buffer: the node map is left.
vim.api.nvim_buf_set_lines(broken, 54, 55, true, { '[Derivation Method]     Lumped' })
check(codes(diagnostics_of(broken)) == 'ICM3205@40', 'after the edit: ' .. codes(diagnostics_of(broken)))

-- Completion: under [ICM Pin Map] (after line 81, Pin_order) and under
-- [Tree Path Description] (after line 41, Model_pinmap), each on a new line.
local example = open(source .. '/examples/connector_family.icm')
check(#diagnostics_of(example) == 0, 'connector_family.icm should check clean')
vim.api.nvim_buf_set_lines(example, 81, 81, true, { '' })
vim.api.nvim_buf_set_lines(example, 41, 41, true, { '' })
diagnostics_of(example)
local in_path = labels(request(example, 'textDocument/completion', 41, 0))
check(in_path['Model_pinmap'] and in_path['Fork'] and not in_path['Pin_order'],
      'completion in the tree path')
local in_map = labels(request(example, 'textDocument/completion', 82, 0))
check(in_map['Pin_order'] and in_map['Pin_list'] and not in_map['Model_pinmap'],
      'completion in the pin map')

if with_model then
  -- Model_pinmap bx8_board_a (line 41) to its [ICM Pin Map] (line 80, now
  -- 81 after the inserted line above it).
  local target = request(example, 'textDocument/definition', 40, 17)
  check(target and target.range.start.line == 80, 'definition of bx8_board_a')
  -- Neovim's own jump lands on it.
  vim.api.nvim_win_set_cursor(0, { 41, 17 })
  vim.lsp.buf.definition()
  check(vim.wait(5000, function() return vim.api.nvim_win_get_cursor(0)[1] == 81 end, 20),
        'the jump to bx8_board_a')
end

vim.lsp.stop_client(client_id)
vim.cmd('qall!')
