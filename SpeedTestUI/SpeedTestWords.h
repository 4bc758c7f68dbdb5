/*
 * Gathers the wording in two kinds: constants that need no test data, and functions that work a
 * test's values into a text. The constants are views of string literals, so they last as long as
 * the program and can be kept without copying. Most stand alone, but the step texts near the end
 * are consumed by stepText, and the mode names and notes are picked by modeName and modeNote.
 */
#pragma once
// Every text of the speed test window, written once, and the sentences composed from a
// test's facts; and the state style and word of each verdict.
#include <chrono>
#include <string>
#include <string_view>

#include "MonitorUI/Theme/StateStyle.h"
#include "SpeedTestEngine/SpeedTestResult.h"
#include "SpeedTestUI/SpeedTestRunning.h"
#include "ZidedezUzar/Snapshot/StatText.h"

namespace vorbel::SpeedTestWords {

inline constexpr std::string_view speedTestWindowTitle = "Speed Test";
std::string_view heading();
inline constexpr std::string_view runTest = "Run Test";
inline constexpr std::string_view runAgain = "Run Again";
inline constexpr std::string_view cancel = "Cancel";
inline constexpr std::string_view tryAgain = "Try Again";
inline constexpr std::string_view openOllama = "Open Ollama\u2026";
inline constexpr std::string_view saveCard = "Save Card\u2026";
inline constexpr std::string_view saveResult = "Save Result\u2026";
inline constexpr std::string_view modelLabel = "Model";
inline constexpr std::string_view cardLabel = "Card";
// The run count and the durations in the notes and summaries are plain text, not derived from
// SpeedTestSpec. Changing the test's length or number of runs means changing these sentences as
// well.
inline constexpr std::string_view quickNote =
    "Unloads the model, warms it up, then times 3 runs. Takes a minute or two. Nothing leaves this computer.";
inline constexpr std::string_view sustainedNote =
    "Unloads the model, warms it up, then runs back to back for 3 minutes. Takes about 4 minutes. Nothing leaves "
    "this computer.";
inline constexpr std::string_view demoNote = "Demo data: a fixed sample result. Ollama is not asked.";
inline constexpr std::string_view loadingModels = "Asking Ollama for its models.";
inline constexpr std::string_view noOllamaTitle = "Ollama isn't running";
inline constexpr std::string_view noOllamaDetail = "Open Ollama, then try again.";
inline constexpr std::string_view noModelsTitle = "No models installed";
inline constexpr std::string_view noModelsDetail = "Install a model with this command in Terminal, then try again.";
// The angle brackets mark the part the user replaces with a model's name; the command does not
// work as it stands.
inline constexpr std::string_view installCommand = "ollama pull <name>";
inline constexpr std::string_view noAnswerTitle = "Ollama didn't answer";
// A promise to the user: show it only where the stopped test has left nothing on disk.
inline constexpr std::string_view stopped = "Stopped. Nothing was written.";
inline constexpr std::string_view savedCard = "Saved the card.";
inline constexpr std::string_view savedResult = "Saved the result.";
// Fits only a save that refuses to overwrite; the existing file must still be untouched when this
// is shown.
inline constexpr std::string_view fileExists = "That file already exists, so nothing was written. Choose a new name.";
inline constexpr std::string_view saveFailed = "The file could not be saved.";
inline constexpr std::string_view testLabel = "Test";
// These two names also appear in the history row's label through modeName.
inline constexpr std::string_view quick = "Quick";
inline constexpr std::string_view sustained = "Sustained";
inline constexpr std::string_view quickSummary = "3 runs, a minute or two.";
inline constexpr std::string_view sustainedSummary =
    "Runs back to back for 3 minutes, to show the computer slowing as it heats up.";
// Same text as testLabel but a separate constant, so either can be reworded alone.
inline constexpr std::string_view testTab = "Test";
inline constexpr std::string_view historyTab = "History";
inline constexpr std::string_view compare = "Compare";
inline constexpr std::string_view deleteTitle = "Delete";
inline constexpr std::string_view deleteQuestion = "Delete this result from history?";
// Quotes the label of saveResult without its ellipsis; rename both together.
inline constexpr std::string_view deleteNote = "Only Vorbel's saved copy is deleted. A file you saved with Save Result stays.";
// The limit of 50 is written out here, so it has to agree with the number of results the history
// keeps.
inline constexpr std::string_view historyEmpty = "No saved results yet. Each test you finish is kept here, the last 50.";
// Names the Compare control by its label, so it follows any change to compare.
inline constexpr std::string_view historyHint =
    "Pick a result to see it. Turn on Compare for two to see them side by side.";
inline constexpr std::string_view keepFailed = "This result could not be kept in history.";
inline constexpr std::string_view deleteFailed = "That result could not be deleted.";
inline constexpr std::string_view couldNotFinish = "The test could not finish.";
inline constexpr std::string_view traceTitle = "Trace";
// Zero is the start of the warm-up, so the first timed run begins later than 0 on this scale.
inline constexpr std::string_view traceNote = "Seconds from the start of the warm-up. Gaps are seconds with no reading.";
inline constexpr std::string_view thermalEvent = "Thermal pressure above nominal";
inline constexpr std::string_view swapEvent = "Swap written";

// Keep the trailing space: stepText appends the model's name and a full stop, as in "Asking Ollama
// about llama3."
inline constexpr std::string_view starting = "Asking Ollama about ";
inline constexpr std::string_view unloading = "Unloading the model, so the warm-up loads it cold.";
inline constexpr std::string_view warmingUp = "Warming up. This loads the model.";
inline constexpr std::string_view spare = "A run did not count, so the spare is running.";
inline constexpr std::string_view checking = "Checking the result.";

// Any mode other than sustained gets the quick wording, here and in modeName, so a new mode needs
// its own case in both.
std::string_view modeNote(SpeedTestMode mode);
std::string_view modeName(SpeedTestMode mode);
std::string spokenFigure(const StatText& figure);
// "Nov 29, 3:42 PM" in the given locale and time zone.
std::string startText(WallTime time, std::string_view localeId, std::string_view timeZoneId);
std::string historyRowLabel(const SpeedTestResult& result, std::string_view localeId, std::string_view timeZoneId);
// `model` is used only by the starting step; the other steps ignore it.
std::string stepText(const SpeedTestRunning::Step& step, std::string_view model);
// `number` is ignored for a spare run, and `of` for a spare or sustained one. A run that did not
// count gives its problem, or "No result." when it has none.
std::string runLine(const SpeedTestRun& run, int number, bool spare, int of, bool sustained);

}  // namespace vorbel::SpeedTestWords

namespace vorbel::SpeedTestVerdictStyle {

// Clean, flagged and failed map to the calm, warm and hot styles of the given scheme.
const StateStyle& style(SpeedTestVerdict::Status status, ColorScheme scheme);
// Capitalised to stand alone; historyRowLabel lowercases it for use within a line. A value outside
// the enumerators gives an empty view.
std::string_view word(SpeedTestVerdict::Status status);

}  // namespace vorbel::SpeedTestVerdictStyle
