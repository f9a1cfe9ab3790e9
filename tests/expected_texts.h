// The tool's fixed texts as the tests expect them, in UTF-8, written apart
// from the tool's own Shift-JIS tables; the tests turn them into CP932.
#ifndef SCENCHECK_TESTS_EXPECTED_TEXTS_H_
#define SCENCHECK_TESTS_EXPECTED_TEXTS_H_

#include <string>

inline const std::string kStartSuffix = "：チェックします";
inline const std::string kRecordSuffix = "行目：";
inline const std::string kOkVerdict = "結果：ＯＫ！！！\n";
inline const std::string kErrorVerdict = "結果：エラーが発生しています\n";
inline const std::string kBlankError = "ERROR：コマンドの前の行に空白行が存在しています\n";
inline const std::string kFullWidthCommand = "ERROR：'＃' コマンド命令が全角になっています\n";
inline const std::string kNotAtStart = "ERROR：コマンド命令が行の先頭になっていません\n";
inline const std::string kFullWidthComment = "WORNING：'／' コメントが全角になっています\n";
inline const std::string kOpenFailed = "ERROR:fopen()\nERROR:ReadSce()\n";

#endif  // SCENCHECK_TESTS_EXPECTED_TEXTS_H_
