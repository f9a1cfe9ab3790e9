// The tool's fixed texts, as the Shift-JIS (code page 932) bytes it writes.
// The readable text stands in the comment above each one.
#ifndef SCENCHECK_MESSAGES_H_
#define SCENCHECK_MESSAGES_H_

// Report labels.
inline constexpr char kLabelWarning[] = "WORNING";
inline constexpr char kLabelError[] = "ERROR";
// 結果
inline constexpr char kLabelResult[] = "\x8c\x8b\x89\xca";

// The full-width colon that joins a label to its text: ：
inline constexpr char kEntryColon[] = "\x81\x46";
// What follows the line number in a line record's label: 行目
inline constexpr char kLineLabelSuffix[] = "\x8d\x73\x96\xda";

// Report texts.
// チェックします
inline constexpr char kTextChecking[] = "\x83\x60\x83\x46\x83\x62\x83\x4e\x82\xb5\x82\xdc\x82\xb7";
// '／' コメントが全角になっています
inline constexpr char kTextCommentFullWidth[] = "'\x81\x5e' \x83\x52\x83\x81\x83\x93\x83\x67\x82\xaa\x91\x53\x8a\x70\x82\xc9\x82\xc8\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
// コマンドの前の行に空白行が存在しています
inline constexpr char kTextBlankBeforeCommand[] = "\x83\x52\x83\x7d\x83\x93\x83\x68\x82\xcc\x91\x4f\x82\xcc\x8d\x73\x82\xc9\x8b\xf3\x94\x92\x8d\x73\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
// '＃' コマンド命令が全角になっています
inline constexpr char kTextCommandFullWidth[] = "'\x81\x94' \x83\x52\x83\x7d\x83\x93\x83\x68\x96\xbd\x97\xdf\x82\xaa\x91\x53\x8a\x70\x82\xc9\x82\xc8\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
// コマンド命令が行の先頭になっていません
inline constexpr char kTextCommandNotAtStart[] = "\x83\x52\x83\x7d\x83\x93\x83\x68\x96\xbd\x97\xdf\x82\xaa\x8d\x73\x82\xcc\x90\xe6\x93\xaa\x82\xc9\x82\xc8\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1";
// エラーが発生しています
inline constexpr char kTextErrors[] = "\x83\x47\x83\x89\x81\x5b\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
// ＯＫ！！！
inline constexpr char kTextOk[] = "\x82\x6e\x82\x6a\x81\x49\x81\x49\x81\x49";

// Console texts.
// ファイル名異常
inline constexpr char kConsoleBadFileName[] = "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x88\xd9\x8f\xed";
inline constexpr char kConsoleOpenFailed[] = "ERROR:fopen()";
inline constexpr char kConsoleReadFailed[] = "ERROR:fgets()";
inline constexpr char kConsoleScanFailed[] = "ERROR:ReadSce()";
inline constexpr char kConsoleWriteFailed[] = "ERROR:WriteCheck()";
inline constexpr char kConsolePathTooLong[] = "ERROR:CheckFilePath";

#endif  // SCENCHECK_MESSAGES_H_
