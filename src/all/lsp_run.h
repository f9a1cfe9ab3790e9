// The language server's run: messages read and handled until exit or the
// end of the input.
#ifndef SCENCHECK_ALL_LSP_RUN_H_
#define SCENCHECK_ALL_LSP_RUN_H_

#include "lsp_server.h"
#include "lsp_stream.h"

// Serves until exit or the end of the input; returns the exit status.
// Reading runs on a thread of its own, so that a check never stops it.
int RunLanguageServer(ByteSource* source, ByteSink* sink, ServerSetup setup);

// The same on one thread, publishing after each message: for the fuzz target.
int RunLanguageServerInline(ByteSource* source, ByteSink* sink, ServerSetup setup);

#endif  // SCENCHECK_ALL_LSP_RUN_H_
