-- Neovim (0.7 and later), headless, against scencheck-all --lsp:
--   SCENCHECK_LSP=scencheck-all SCENCHECK_SCRIPT=ev01.txt SCENCHECK_OUT=diags.tsv \
--     nvim --headless --clean -u neovim_lsp.lua
-- opens the Shift-JIS script as a user would, writes the diagnostics the
-- server publishes for it to SCENCHECK_OUT, one a line,
--   LINE <TAB> COLUMN <TAB> Error|Warning <TAB> SOURCE <TAB> CODE <TAB> MESSAGE <TAB> TEXT
-- (where the diagnostic starts: LINE from 1, as the editor shows it, COLUMN
-- the byte of the buffer's UTF-8 line from 0, TEXT the line from there on),
-- then applies the source.fixAll
-- action and saves the script in code page 932. It exits 0 when all of that
-- was done, else 1 with the reason on standard error.

-- Generous: the machine may be busy with other builds.
local wait_ms = 120000

local function fail(why)
  error(why, 0)
end

local function env(name)
  local value = os.getenv(name)
  if value == nil or value == '' then
    fail(name .. ' is not set')
  end
  return value
end

local function run()
  local server = env('SCENCHECK_LSP')
  local script = env('SCENCHECK_SCRIPT')
  local out_path = env('SCENCHECK_OUT')

  -- The script is Shift-JIS with CR LF; no guess, or a line of kana alone
  -- could be read as something else.
  vim.cmd('edit ++enc=cp932 ++ff=dos ' .. vim.fn.fnameescape(script))
  local buf = vim.api.nvim_get_current_buf()
  if vim.bo[buf].fileencoding ~= 'cp932' then
    fail('the script was read as ' .. vim.bo[buf].fileencoding .. ', not cp932')
  end

  local exited = nil
  local client_id = vim.lsp.start_client({
    name = 'scencheck',
    cmd = { server, '--lsp' },
    root_dir = vim.fn.fnamemodify(script, ':p:h'),
    on_exit = function(code, signal)
      exited = 'the server ended (status ' .. code .. ', signal ' .. signal .. ')'
    end,
  })
  if not client_id then
    fail('the server could not be started: ' .. server)
  end
  if not vim.lsp.buf_attach_client(buf, client_id) then
    fail('the server could not be attached to the script')
  end

  local got = vim.wait(wait_ms, function()
    return exited ~= nil or #vim.diagnostic.get(buf) > 0
  end, 50)
  if exited then
    fail(exited)
  end
  if not got then
    fail('no diagnostics within ' .. wait_ms / 1000 .. ' s')
  end

  local diagnostics = vim.diagnostic.get(buf)
  table.sort(diagnostics, function(a, b)
    return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col)
  end)
  local out = assert(io.open(out_path, 'wb'))
  for _, d in ipairs(diagnostics) do
    local severity = d.severity == vim.diagnostic.severity.ERROR and 'Error'
      or d.severity == vim.diagnostic.severity.WARN and 'Warning'
      or tostring(d.severity)
    local line = vim.api.nvim_buf_get_lines(buf, d.lnum, d.lnum + 1, false)[1] or ''
    local text = line:sub(d.col + 1)
    local fields = { d.lnum + 1, d.col, severity, tostring(d.source), tostring(d.code), d.message, text }
    assert(out:write(table.concat(fields, '\t'), '\n'))
  end
  assert(out:close())

  -- The whole mend: one action over the whole script.
  local client = vim.lsp.get_client_by_id(client_id)
  local params = {
    textDocument = vim.lsp.util.make_text_document_params(buf),
    range = {
      start = { line = 0, character = 0 },
      ['end'] = { line = vim.api.nvim_buf_line_count(buf), character = 0 },
    },
    context = { diagnostics = {}, only = { 'source.fixAll.scencheck' } },
  }
  local responses, err = vim.lsp.buf_request_sync(buf, 'textDocument/codeAction', params, wait_ms)
  if not responses then
    fail('no answer to the code action request: ' .. tostring(err))
  end
  local response = responses[client_id] or {}
  if response.error then
    fail('the code action request failed: ' .. vim.inspect(response.error))
  end
  local fix_all = nil
  for _, action in ipairs(response.result or {}) do
    if action.kind == 'source.fixAll.scencheck' then
      fix_all = action
    end
  end
  if not fix_all then
    fail('no source.fixAll.scencheck action among ' .. vim.inspect(response.result))
  end
  if fix_all.edit then
    vim.lsp.util.apply_workspace_edit(fix_all.edit, client.offset_encoding)
  end
  if fix_all.command then
    local command = type(fix_all.command) == 'table' and fix_all.command or fix_all
    local done = vim.lsp.buf_request_sync(buf, 'workspace/executeCommand', {
      command = command.command,
      arguments = command.arguments,
    }, wait_ms)
    if not done then
      fail('the fix-all command got no answer')
    end
  end
  if not fix_all.edit and not fix_all.command then
    fail('the source.fixAll.scencheck action holds no edit and no command')
  end

  -- :write keeps the encoding and line ends the script was read with.
  vim.cmd('write')
end

local ok, why = pcall(run)
if not ok then
  io.stderr:write('neovim_lsp.lua: ', tostring(why), '\n')
  vim.cmd('cquit 1')
end
vim.cmd('qall!')
