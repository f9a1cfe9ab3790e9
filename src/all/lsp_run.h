// The language server's run: messages read and handled until exit or the
// end of the input.
#ifndef SCENCHECK_ALL_LSP_RUN_H_
#define SCENCHECK_ALL_LSP_RUN_H_

#include "lsp_server.h"
#include "lsp_stream.h"

// Serves until exit, the end of the input or a failed write (then
// output_failed is set); returns the exit status. Reading runs on a thread
// of its own, so that a check never stops it.
int RunLanguageServer(ByteSource* source, ByteSink* sink, ServerSetup setup, bool* output_failed);

// The same on one thread, publishing after each message: for the fuzz target.
int RunLanguageServerInline(ByteSource* source, ByteSink* sink, ServerSetup setup);

#endif  // SCENCHECK_ALL_LSP_RUN_H_
