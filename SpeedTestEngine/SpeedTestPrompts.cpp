/*
 * Holds the wording of the speed test prompts as string literals and hands them out, paired with
 * their identifiers, through three accessors. Each accessor builds a local static on its first
 * call and then returns that same object by reference, so callers own nothing and the views stay
 * valid for the whole program. The accessors share no changing state and can be called in any
 * order. The identifiers spell out by hand the prefix that setID also holds, so a new prompt set
 * means changing both, and the default of promptSetID in SpeedTestSpec as well.
 */
#include "SpeedTestEngine/SpeedTestPrompts.h"

namespace vorbel::SpeedTestPrompts {
namespace {

// Asks for only two or three sentences, in keeping with the parameters, which set
// warmUpOutputTokens to 32 against 256 outputTokens. Its opening words differ from those of the
// longer texts, so a server that reuses the processed beginning of an earlier prompt finds next to
// nothing here to carry over into the first measured one.
constexpr std::string_view kWarmUp =
    "Morning check before a longer task. In two or three plain sentences, describe what a kettle "
    "sounds like as the water inside it comes to the boil.";

// The compiler joins adjacent literals with nothing between them, so each piece that breaks off
// inside a paragraph ends in its own space; without it "The engine " and "coughed" would fuse into
// one word and the model would see different tokens. The closing request for a thousand words lies
// far beyond the 256 output tokens of the version 1 parameters, so a reply that follows it runs
// into that limit. A text that invited a short answer could end below minimumOutputTokens, which
// is 128.
constexpr std::string_view kMeasured1 =
    "Fog lay over the river when the first ferry of the day left the eastern bank. The engine "
    "coughed thrice, settled into its low steady rhythm, and the deck lights made small "
    "yellow rooms in the grey air. Gulls sat on the railings and did not bother to move. "
    "Somewhere upstream a barge sounded its horn, long and patient, and nobody on board could "
    "tell how far away it was. The water slid past the hull without a ripple, dark and smooth "
    "as oil, and the far bank had vanished entirely.\n\n"
    "The captain had worked this crossing for nineteen years. She knew the river by the feel "
    "of the wheel rather than by what she could see, and on mornings like this one she "
    "trusted her hands more than the radar. She kept a thermos of strong tea wedged beside "
    "the compass and a folded newspaper she never found time to read. Her deckhand, a quiet "
    "young man from the hill villages, coiled ropes and watched the water for drifting "
    "branches. He had joined her in the spring and still asked before touching anything in "
    "the wheelhouse.\n\n"
    "Among the passengers was a woman carrying a tray of eggs, wrapped in a cloth and held "
    "against her hip as carefully as a sleeping child. She was taking them to her sister's "
    "stall at the market on the western bank, as she did every week, and she had never once "
    "broken an egg on the crossing. Near her stood the ticket collector, an old man with a "
    "leather bag and a brass punch, who knew each by name and asked after their families "
    "while he clipped their tickets. He moved along the benches slowly, steadying himself on "
    "the seats, and never hurried anyone who was still searching a pocket for coins.\n\n"
    "Continue this story from the moment the ferry reaches the middle of the river and the "
    "fog grows thicker. Describe what the captain hears and decides, how the woman with the "
    "eggs and the ticket collector pass the time, what the deckhand notices in the water, and "
    "how the crossing ends on the far bank. Let the morning unfold slowly, with attention to "
    "small sounds, smells and gestures, and let the characters speak to one another in their "
    "own voices. Write at least one thousand words of continuous prose, with no headings and "
    "no lists, and do not stop early.";

// Built like the first measured text: three paragraphs that set the scene, then a fourth that
// gives the task, at a similar overall length. The length matters because the time to process a
// prompt grows with its tokens, so a much shorter text would make the runs hard to compare and
// could drop below minimumPromptTokensForSpeed, which is 256. The ban on a closing summary, like
// the request not to stop early, discourages the model from wrapping up.
constexpr std::string_view kMeasured2 =
    "Ask most people where their tap water comes from and they will point vaguely at the "
    "ground or the sky. In the small hill town above the valley the answer is more "
    "particular. The water begins as rain and snow on a ring of high moorland, soaks into "
    "peat and thin grass, and gathers in a reservoir held back by a stone dam built more than "
    "a century ago. Sheep graze right up to the shore, and an old keeper walks the length of "
    "the dam each morning to read the gauges and look for new cracks in the stone.\n\n"
    "From the reservoir the water runs through a tunnel cut into the hillside and arrives at "
    "a treatment works that looks, from the road, like a row of farm buildings. Inside, it "
    "passes through screens that catch leaves and small fish, settles in wide tanks, filters "
    "slowly through beds of sand and gravel, and is dosed with just enough chlorine to keep "
    "it safe on its long journey. A technician takes samples every few hours and writes the "
    "results in a ledger as well as on a screen. The ledger goes back forty years, and the "
    "older entries are written in a careful hand that nobody uses any more.\n\n"
    "Below the works the water is pumped up to a service reservoir on the highest point of "
    "the town, a grassy mound that children roll down in summer without knowing what lies "
    "beneath them. From there gravity does most of the work. Mains run under the streets, "
    "smaller pipes branch off to each house, and a stopcock under every kitchen sink marks "
    "the last step before the water reaches a glass. Along the way there are valves, meters "
    "and hydrants, each with its own small cover in the pavement, and each known by number to "
    "the crews who keep them working in every season.\n\n"
    "Continue this explanation as a long, plain account for a curious reader. Follow the "
    "water through a full day in the town, describe the people who look after each stage, the "
    "problems they face in frost, drought and storms, and what happens to the water after it "
    "drains away again. Use concrete detail and a calm, steady tone. Write at least one "
    "thousand words of plain prose with no headings, no lists and no summary at the end, and "
    "do not stop early.";

// Contains only ASCII characters, with no double quotes or backslashes, so the paragraph breaks
// are all that JSON has to escape when the text is sent. Typographic quotes or dashes put in by an
// editor would look almost the same on screen but change the bytes, and with them the tokens the
// model has to process.
constexpr std::string_view kMeasured3 =
    "Long before the street lamps switch off, the bakery on the corner is already warm. The "
    "baker lets himself in through the back door at three, hangs his coat on the same hook he "
    "has used for twenty years, and switches on the ovens before he does anything else. While "
    "they heat, he stands for a moment in the dark shop and listens to the hum of the "
    "refrigerators and the first delivery van passing outside. Flour dust from yesterday "
    "still hangs faintly in the air, and the wooden floor creaks in the same two places it "
    "always has, just as it did when his father ran the shop.\n\n"
    "The dough for the morning loaves was mixed the evening before and has been rising slowly "
    "overnight in covered tubs. He tips it out onto the floured bench, cuts it with a steel "
    "scraper, weighs each piece by eye and then on the scale, and shapes the loaves with "
    "quick folds and turns of his palms. His apprentice arrives at four, yawning, and begins "
    "on the rolls and the sweet buns, glancing over now and then to copy the way his hands "
    "move. Neither of them says very much at this early hour of the day; the work has its own "
    "rhythm, and words would only get in its way.\n\n"
    "By five the first trays go into the oven and the smell begins to reach the street. A "
    "night bus driver taps on the window on his way home and is let in for a coffee and a "
    "roll still too hot to hold. The baker's daughter comes down at six to fill the shelves, "
    "write the prices on the little chalkboards, and count the float for the till, while the "
    "radio murmurs the weather forecast in the corner. Outside, the sky over the rooftops "
    "turns from black to a deep, cold and steely blue, and the first early customers begin to "
    "gather by the door.\n\n"
    "Continue this account of the bakery through the rest of the morning, until the shelves "
    "are nearly empty and the ovens are turned down. Describe the work, the customers who "
    "come in and what they buy, the small troubles that arise, and the talk between the "
    "baker, his apprentice and his daughter. Keep the pace unhurried and the detail exact, so "
    "a reader can almost smell the bread. Write at least one thousand words of continuous "
    "prose, with no headings and no lists, and do not stop early.";

// Has the same shape and about the same length as the measured texts, so a run that uses it puts a
// similar load on the model. It is a separate text because sending a measured one again could let
// the server answer from its prompt cache, and the prompt would then be processed in far less time
// than a fresh one.
constexpr std::string_view kSpare =
    "Up a narrow road that switches back and forth across a dry hillside, an old observatory "
    "sits behind a locked gate and a row of crooked cypress trees. Its white dome has faded "
    "to the colour of old paper, and the brass fittings on its door have turned green. For "
    "most of the year it is quiet, visited only by a caretaker who checks the locks and "
    "sweeps the steps. Lizards sun themselves on the warm stones of the wall, and in the "
    "evenings two small owls call out from the pines further up the slope.\n\n"
    "Once a month, on the Saturday nearest the new moon, the gate stands open for a public "
    "evening. Families arrive in the last of the light, parking along the verge and climbing "
    "the final stretch on foot with blankets and flasks. A retired schoolteacher who "
    "volunteers as a guide meets them at the door, hands out red torches so that their eyes "
    "can adjust to the dark, and tells them not to touch anything that looks expensive. She "
    "has done this for eleven years, and she still grows nervous before the first group "
    "arrives.\n\n"
    "Inside the dome the great telescope rests on its iron mount, older than anyone present. "
    "The guide turns a crank and the roof opens with a long grinding sound, revealing a slice "
    "of sky that deepens from blue to black as they watch. A small queue forms at the "
    "eyepiece. Children stand on a wooden box to reach it, and adults who came only to keep "
    "them company find themselves waiting for a second turn. Someone whispers, as if the "
    "stars might hear, and nobody laughs at them for it. Later, when the moon has set behind "
    "the ridge, the guide points out a faint grey smudge of light low in the east that left "
    "its galaxy long before there were people to see it.\n\n"
    "Continue this scene through the whole public evening, from the first faint stars to the "
    "moment the last visitors walk back down the hill. Describe what the guide shows them and "
    "explains, the questions the visitors ask, how the cold settles in, and what people say "
    "to one another on the way home. Keep the voice warm and observant and let small moments "
    "carry the story. Write at least one thousand words of continuous prose, with no headings "
    "and no lists, and do not stop early.";

}  // namespace

// Initialisation of a local static runs once even when several threads make the first call
// together, so no lock is needed here.
const SpeedTestPrompt& warmUp() {
  static const SpeedTestPrompt prompt{"vorbel-speed-v1/warm-up", kWarmUp};
  return prompt;
}

// The order is fixed: index 0 holds measured-1 and index 2 holds measured-3. The size of three is
// part of the return type and equals the default of measuredRuns, but nothing in the code ties the
// two together, so raising that parameter adds no prompt here.
const std::array<SpeedTestPrompt, 3>& measured() {
  static const std::array<SpeedTestPrompt, 3> prompts{{
      {"vorbel-speed-v1/measured-1", kMeasured1},
      {"vorbel-speed-v1/measured-2", kMeasured2},
      {"vorbel-speed-v1/measured-3", kMeasured3},
  }};
  return prompts;
}

// A single prompt, matching the default of one in spareRuns. It stays out of the measured array,
// so code that walks the array does not meet it.
const SpeedTestPrompt& spare() {
  static const SpeedTestPrompt prompt{"vorbel-speed-v1/spare", kSpare};
  return prompt;
}

}  // namespace vorbel::SpeedTestPrompts
