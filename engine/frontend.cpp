/*
 * Supplies do-nothing implementations of the four front-end interfaces and the default bodies of
 * their two non-pure members. Each Null accessor returns a function-local static, so every call to
 * the same accessor yields one shared object, built on first use. The engine's pointers start out
 * aimed at these objects, so calls made before a panel installs itself are discarded.
 */
#include "frontend.h"

namespace {

class SilentTape final : public TapeContainer {
  public:
    void PrintKey(const std::string&, const std::string&) override {}
};

class SilentCalc final : public CalcContainer {
  public:
    void DspNumber(const std::string&) override {}
    void SetDisplayVisible(bool) override {}
    void UpdateDisplay() override {}
    void StartRunTimer() override {}
    void StopRunTimer() override {}
    void StartPauseTimer() override {}
    void StopPauseTimer() override {}
};

class SilentMem final : public MemoryContainer {
  public:
    void UpdValues() override {}
};

class SilentSystem final : public SystemServices {
  public:
    void PlaySound(const std::string&, int) override {}
    void Speak(const std::string&) override {}
    void ShowStopAlert(const std::string&) override {}
};

} // namespace

// The base version never ends a fast-mode burst early; only an override can.
void CalcContainer::YieldToEvents() {}

// Returning false makes ShowErrorMessage clear bError as soon as ShowStopAlert returns.
bool SystemServices::AlertOpen() const {
    return false;
}

namespace Frontend {

TapeContainer& NullTape() {
    static SilentTape tape;
    return tape;
}

CalcContainer& NullCalc() {
    static SilentCalc calc;
    return calc;
}

MemoryContainer& NullMem() {
    static SilentMem mem;
    return mem;
}

SystemServices& NullSystem() {
    static SilentSystem system;
    return system;
}

} // namespace Frontend
