#pragma once
// Paces the frames of one LayerEngine: arms a one-shot timer for the moment the engine says the
// next frame is due, and on each wake-up ends finished animations and asks the host to draw.
// When nothing moves, waits or changed, no timer is armed: a still window costs nothing.
#include "Platform/ViewKit/Layers/LayerEngine.h"
#include "Platform/ViewKit/Layers/TimerSource.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace vorbel {

class FrameDriver {
 public:
  FrameDriver(LayerEngine& engine, TimerSource& timer);
  ~FrameDriver();
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  // What a frame draws (a window's repaint, an offscreen picture).
  void setFrameHandler(std::function<void()> draw) { draw_ = std::move(draw); }
  // Told by the frame handler when the frame showed nothing new: the next frame then comes at
  // the least rate the running animations allow, until one shows something again.
  void showedNothingNew() { unhurried_ = inFrame_; }

  std::uint64_t frameCount() const { return frames_; }
  std::optional<double> lastFrameTime() const { return lastFrame_; }
  // The layer time of the wake-up armed now, absent when idle.
  std::optional<double> wakeTime() const { return armedFor_; }
  bool isIdle() const { return !armedFor_; }

  // Looks again at when the next frame is due (the engine calls it on every change).
  void reschedule();
  // The host has just drawn what the layers show now, outside a frame (a new sample taken in,
  // with the animations it started): the next frame keeps its pace from here, instead of
  // coming at once to draw the same again.
  void drawnOutsideFrame();

 private:
  void frame();

  LayerEngine& engine_;
  TimerSource& timer_;
  std::function<void()> draw_;
  std::uint64_t frames_ = 0;
  std::optional<double> lastFrame_;
  std::optional<double> armedFor_;
  bool inFrame_ = false;
  bool unhurried_ = false;
};

}  // namespace vorbel
