#include "SpeedTestEngine/SpeedTest.h"

#include <algorithm>
#include <optional>

#include "MachineSensors/Ollama/OllamaDetailsReader.h"
#include "MachineSensors/Ollama/OllamaReplies.h"
#include "Platform/Base/Json.h"
#include "SpeedTestEngine/SpeedTestChecks.h"
#include "SpeedTestEngine/SpeedTestPrompts.h"
#include "SpeedTestEngine/SpeedTestReplies.h"
#include "SpeedTestEngine/SpeedTestScoring.h"
#include "SpeedTestEngine/TraceCollector.h"

namespace vorbel {
namespace {

using Role = SpeedTestRun::Role;

constexpr std::uint64_t kSustainedNs = static_cast<std::uint64_t>(SpeedTestSpec::sustainedSeconds) * 1'000'000'000u;
constexpr int kInvalidRunsInARow = 3;

bool isCloudName(std::string_view model) { return model.ends_with("-cloud") || model.ends_with(":cloud"); }

// Throws the body's error as the run reports it: cancellation as such, the rest wrapped.
std::string bodyOrThrow(OllamaReplyBody reply, const std::stop_token& stop) {
  if (stop.stop_requested()) throw CancellationError{};
  if (!reply) throw SpeedTestError::serverFailed(std::move(reply).error());
  return std::move(*reply);
}

// Stops the sampler on every way out of the sampling steps.
class SamplerGuard {
 public:
  explicit SamplerGuard(MachineSampler& sampler) : sampler_(&sampler) {}
  SamplerGuard(const SamplerGuard&) = delete;
  SamplerGuard& operator=(const SamplerGuard&) = delete;
  ~SamplerGuard() { stop(); }
  void stop() {
    if (sampler_) std::exchange(sampler_, nullptr)->stop();
  }

 private:
  MachineSampler* sampler_;
};

// The working state of one run, learnt step by step.
class Run {
 public:
  Run(const OllamaTransport& transport, MachineSampler& sampler, const SpeedTestClock& clock,
      const SpeedTest::Sleep& sleep, const SpeedTest::Request& request, const SpeedTest::Progress& progress,
      std::stop_token stop)
      : transport_(transport), sampler_(sampler), clock_(clock), sleep_(sleep), request_(request),
        progress_(progress), stop_(std::move(stop)) {}

  SpeedTestResult perform(WallTime startTime);

 private:
  std::string get(OllamaRoute route) { return bodyOrThrow(transport_.get(route, SpeedTest::checkTimeout, stop_), stop_); }
  std::string post(OllamaRoute route, const std::string& body, Duration timeout) {
    return bodyOrThrow(transport_.post(route, body, timeout, stop_), stop_);
  }

  std::vector<OllamaModel> loadedModels();
  bool isListed(const std::vector<OllamaModel>& models) const;
  std::int64_t othersIn(const std::vector<OllamaModel>& models) const;
  void unload();
  SpeedTestRun timedRun(Role role, const SpeedTestPrompt& prompt, std::int64_t outputTokens);
  void readStream(SpeedTestRun& run, std::optional<std::uint64_t>& firstVisible, const std::string& body);
  void emit(const SpeedTestProgress& event) {
    if (progress_) progress_(event);
  }
  void quickPhase();
  void sustainedPhase();
  SpeedTestRun summarised(SpeedTestRun run, const std::vector<TraceSample>& samples) const;

  const OllamaTransport& transport_;
  MachineSampler& sampler_;
  const SpeedTestClock& clock_;
  const SpeedTest::Sleep& sleep_;
  const SpeedTest::Request& request_;
  const SpeedTest::Progress& progress_;
  std::stop_token stop_;

  std::string ollamaVersion_;
  SpeedTestReplies::Installed installed_;
  SpeedTestReplies::ModelCard card_;
  std::int64_t otherModels_ = 0;
  std::optional<TraceCollector> trace_;
  OllamaModel loadedModel_;
  SpeedTestRun warmUp_;
  std::vector<SpeedTestRun> runs_;
};

std::vector<OllamaModel> Run::loadedModels() {
  auto models = OllamaReplies::models(get(OllamaRoute::running));
  if (!models) throw SpeedTestError::badReply(OllamaRoute::running);
  return std::move(*models);
}

bool Run::isListed(const std::vector<OllamaModel>& models) const {
  return std::any_of(models.begin(), models.end(), [&](const OllamaModel& m) { return m.name == request_.model; });
}

std::int64_t Run::othersIn(const std::vector<OllamaModel>& models) const {
  return std::count_if(models.begin(), models.end(), [&](const OllamaModel& m) { return m.name != request_.model; });
}

void Run::unload() {
  post(OllamaRoute::generate, UnloadBody{request_.model, 0}.json(), SpeedTest::unloadTimeout);
  for (int attempt = 1;; ++attempt) {
    if (!isListed(loadedModels())) return;
    if (!sleep_(SpeedTest::unloadPollWait, stop_)) throw CancellationError{};
    if (attempt == SpeedTest::unloadPolls) throw SpeedTestError::of(SpeedTestError::Kind::unloadTimedOut);
  }
}

void Run::readStream(SpeedTestRun& run, std::optional<std::uint64_t>& firstVisible, const std::string& body) {
  const std::uint64_t origin = trace_->originNs();
  OllamaLineStream stream = transport_.stream(OllamaRoute::generate, body, SpeedTest::generateTimeout);
  while (true) {
    auto line = stream.next(stop_);
    if (stop_.stop_requested()) throw CancellationError{};
    if (!line) throw SpeedTestError::serverFailed(std::move(line).error());
    if (!*line) return;  // ended without its final line
    const SpeedTestReplies::Frame frame = SpeedTestReplies::frame(**line, request_.model);
    switch (frame.kind) {
      case SpeedTestReplies::Frame::Kind::text:
        if (frame.visible && !firstVisible) firstVisible = clock_();
        break;
      case SpeedTestReplies::Frame::Kind::error:
        run.problem = std::string(SpeedTestScoring::streamedErrorProblem);
        return;
      case SpeedTestReplies::Frame::Kind::done: {
        const std::uint64_t doneTime = clock_();
        const SpeedTestReplies::Done& done = *frame.done;
        const auto ms = [](std::optional<std::uint64_t> ns) -> std::optional<double> {
          if (!ns) return std::nullopt;
          return static_cast<double>(*ns) / 1e6;
        };
        run.doneMs = millisecondsSince(origin, doneTime);
        run.stopReason = OllamaDetailsReader::cleanLabel(done.stopReason);
        run.loadMs = ms(done.loadNs);
        run.promptMs = ms(done.promptNs);
        run.decodeMs = ms(done.evalNs);
        run.promptTokens = done.promptCount;
        run.cachedPromptTokens = done.promptCachedCount;
        run.outputTokens = done.evalCount;
        if (!firstVisible && done.visible) firstVisible = doneTime;
        return;
      }
    }
  }
}

SpeedTestRun Run::timedRun(Role role, const SpeedTestPrompt& prompt, std::int64_t outputTokens) {
  const SpeedTestSpec& spec = request_.spec;
  GenerateBody body;
  body.model = request_.model;
  body.prompt = prompt.text;
  body.stream = true;
  if (card_.canThink) body.think = false;
  body.options = {spec.contextTokens, outputTokens, spec.temperature, spec.seed};

  const std::uint64_t origin = trace_->originNs();
  const std::uint64_t requestTime = clock_();
  SpeedTestRun run;
  run.role = role;
  run.promptID = std::string(prompt.id);
  run.requestMs = millisecondsSince(origin, requestTime);
  std::optional<std::uint64_t> firstVisible;
  readStream(run, firstVisible, body.json());  // the stream is ended when this returns
  if (stop_.stop_requested()) throw CancellationError{};
  if (firstVisible) {
    run.firstVisibleMs = millisecondsSince(origin, *firstVisible);
    run.timeToFirstTokenMs = static_cast<double>(*firstVisible - std::min(*firstVisible, requestTime)) / 1e6;
  }
  return SpeedTestScoring::scored(std::move(run), spec);
}

void Run::quickPhase() {
  const SpeedTestSpec& spec = request_.spec;
  const auto& prompts = SpeedTestPrompts::measured();
  const int count = static_cast<int>(std::clamp<std::int64_t>(spec.measuredRuns, 0, prompts.size()));
  for (int i = 0; i < count; ++i) {
    runs_.push_back(timedRun(Role::measured, prompts[static_cast<std::size_t>(i)], spec.outputTokens));
    emit(SpeedTestProgress::measuredRun(i + 1, count, runs_.back()));
  }
  const bool anyInvalid = std::any_of(runs_.begin(), runs_.end(), [](const SpeedTestRun& r) { return !r.isValid; });
  if (spec.spareRuns > 0 && anyInvalid) {
    runs_.push_back(timedRun(Role::spare, SpeedTestPrompts::spare(), spec.outputTokens));
    emit(SpeedTestProgress::spareRun(runs_.back()));
  }
}

void Run::sustainedPhase() {
  const auto& prompts = SpeedTestPrompts::measured();
  const std::uint64_t start = clock_();
  const auto elapsed = [&] {
    const std::uint64_t now = clock_();
    return now > start ? now - start : 0;
  };
  int invalidInARow = 0;
  while (elapsed() < kSustainedNs) {
    const SpeedTestPrompt& prompt = prompts[runs_.size() % prompts.size()];
    runs_.push_back(timedRun(Role::measured, prompt, request_.spec.outputTokens));
    const std::uint64_t afterRun = elapsed();
    emit(SpeedTestProgress::sustainedRun(static_cast<int>(runs_.size()), static_cast<double>(afterRun) / 1e9,
                                         runs_.back()));
    invalidInARow = runs_.back().isValid ? 0 : invalidInARow + 1;
    if (invalidInARow >= kInvalidRunsInARow) break;
  }
}

SpeedTestRun Run::summarised(SpeedTestRun run, const std::vector<TraceSample>& samples) const {
  const std::uint64_t toMs = run.doneMs.value_or(run.firstVisibleMs.value_or(run.requestMs));
  run.machine = RunMachineSummary::of(samples, run.requestMs, toMs);
  return SpeedTestScoring::scored(std::move(run), request_.spec);
}

SpeedTestResult Run::perform(WallTime startTime) {
  const std::string& model = request_.model;
  ollamaVersion_ = [&] {
    auto version = OllamaReplies::version(get(OllamaRoute::version));
    if (!version) throw SpeedTestError::badReply(OllamaRoute::version);
    return std::move(*version);
  }();
  installed_ = SpeedTestReplies::installed(get(OllamaRoute::tags), model);
  const std::string showBody = encodeJson(JsonObjectWriter().set("model", model).json()).value_or("{}");
  card_ = SpeedTestReplies::modelCard(post(OllamaRoute::show, showBody, SpeedTest::checkTimeout));
  if (!card_.canGenerate) throw SpeedTestError::of(SpeedTestError::Kind::notTextModel);

  const auto before = loadedModels();
  otherModels_ = othersIn(before);
  if (isListed(before)) {
    emit(SpeedTestProgress::unloading());
    unload();
  }

  trace_.emplace(clock_);
  SamplerGuard sampling(sampler_);
  sampler_.start([trace = &*trace_](const MetricsSnapshot& snapshot) { trace->record(snapshot); });
  // Whatever happens from here on, the sampler is stopped before the trace is finished.
  struct FinishOnExit {
    SamplerGuard& sampling;
    TraceCollector& trace;
    ~FinishOnExit() {
      sampling.stop();
      trace.finish();
    }
  } finishOnExit{sampling, *trace_};

  emit(SpeedTestProgress::warmingUp());
  warmUp_ = timedRun(Role::warmUp, SpeedTestPrompts::warmUp(), request_.spec.warmUpOutputTokens);
  if (warmUp_.problem) throw SpeedTestError::warmUpFailed(*warmUp_.problem);

  const auto afterWarmUp = loadedModels();
  const auto loaded = std::find_if(afterWarmUp.begin(), afterWarmUp.end(),
                                   [&](const OllamaModel& m) { return m.name == model; });
  if (loaded == afterWarmUp.end()) throw SpeedTestError::of(SpeedTestError::Kind::modelNotLoaded);
  loadedModel_ = *loaded;
  if (loadedModel_.digest && *loadedModel_.digest != installed_.digest) {
    throw SpeedTestError::of(SpeedTestError::Kind::modelChanged);
  }
  otherModels_ = std::max<std::int64_t>(otherModels_, static_cast<std::int64_t>(afterWarmUp.size()) - 1);

  if (request_.mode == SpeedTestMode::quick) {
    quickPhase();
  } else {
    sustainedPhase();
  }
  const std::uint64_t endMs = trace_->elapsedMs();
  otherModels_ = std::max(otherModels_, othersIn(loadedModels()));
  sampling.stop();
  const std::vector<TraceSample> samples = trace_->finish();

  SpeedTestIdentity identity;
  const SpeedTestMachine& machine = request_.machine;
  identity.chip = machine.chip;
  identity.ramGiB = machine.ramGiB;
  identity.gpuCores = machine.gpuCores;
  identity.osVersion = machine.osVersion;
  identity.lowPowerMode = machine.lowPowerMode;
  identity.appVersion = request_.appVersion;
  identity.ollamaVersion = ollamaVersion_;
  identity.model = model;
  identity.modelDigest = installed_.digest.substr(0, 12);
  identity.quantization = installed_.quantization ? installed_.quantization : card_.quantization;
  identity.parameterSize = installed_.parameterSize ? installed_.parameterSize : card_.parameterSize;
  identity.runner = loadedModel_.runner ? std::optional<std::string>(rawValue(*loadedModel_.runner)) : card_.runner;
  identity.mixtureOfExperts = card_.mixtureOfExperts;
  identity.weightBytes = installed_.sizeBytes;
  identity.loadedBytes = loadedModel_.sizeBytes;
  identity.gpuBytes = loadedModel_.vramBytes;
  identity.contextTokens = loadedModel_.contextLength;
  identity.otherModelsLoaded = otherModels_;
  identity.thinking = card_.canThink ? ThinkingSetting::off : ThinkingSetting::notOffered;
  identity.promptSetID = request_.spec.promptSetID;
  identity.tool = request_.tool;

  SpeedTestResult result;
  result.mode = request_.mode;
  result.startTime = startTime;
  result.spec = request_.spec;
  result.identity = std::move(identity);
  result.warmUp = summarised(warmUp_, samples);
  for (const SpeedTestRun& run : runs_) result.runs.push_back(summarised(run, samples));
  result.headline = SpeedTestScoring::headline(result.warmUp, result.runs, request_.spec);
  result.bandwidth = SpeedTestChecks::bandwidth(result.identity);
  if (request_.mode == SpeedTestMode::sustained) {
    result.sustained = SustainedSummary::of(result.runs, samples, SpeedTestSpec::sustainedBucketSeconds);
  }
  result.trace = {0, endMs, samples};
  result.verdict = SpeedTestChecks::verdict(result);
  return result;
}

}  // namespace

Expected<SpeedTestResult, SpeedTestFailure> SpeedTest::run(const Request& request, const Progress& progress,
                                                           std::stop_token stop) const {
  if (isCloudName(request.model)) return unexpected(SpeedTestFailure(SpeedTestError::of(SpeedTestError::Kind::cloudModel)));
  const WallTime startTime = now_();
  try {
    return Run(*transport_, *sampler_, clock_, sleep_, request, progress, stop).perform(startTime);
  } catch (const SpeedTestError& error) {
    if (stop.stop_requested()) return unexpected(SpeedTestFailure(CancellationError{}));
    return unexpected(SpeedTestFailure(error));
  } catch (const CancellationError& cancelled) {
    return unexpected(SpeedTestFailure(cancelled));
  }
}

Expected<std::vector<std::string>, SpeedTestFailure> SpeedTest::listModels(const OllamaTransport& transport,
                                                                          std::stop_token stop) {
  try {
    return SpeedTestReplies::localModelNames(bodyOrThrow(transport.get(OllamaRoute::tags, checkTimeout, stop), stop));
  } catch (const SpeedTestError& error) {
    return unexpected(SpeedTestFailure(error));
  } catch (const CancellationError& cancelled) {
    return unexpected(SpeedTestFailure(cancelled));
  }
}

}  // namespace vorbel
