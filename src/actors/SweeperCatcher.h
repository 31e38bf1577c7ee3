#pragma once
// The catcher volume inside the scoop: follows the sweeper every physics step and tells each ball
// and walker when it is inside (from its first touch to its last).
#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

class SweeperCatcher : public engine::ComponentOf<SweeperCatcher> {
  public:
    const char* TypeName() const override { return "SweeperCatcher"; }
    // No data fields; data files name the type only.
    const engine::FieldList* Fields() const override {
        static const engine::FieldSet<SweeperCatcher> none;
        return &none;
    }
    void OnTriggerEnter(const engine::Contact& c) override { Begin(c); }
    void OnTriggerExit(const engine::Contact& c) override { End(c); }
    void OnCollisionEnter(const engine::Contact& c) override { Begin(c); }
    void OnCollisionExit(const engine::Contact& c) override { End(c); }

  private:
    static void Begin(const engine::Contact& c);
    static void End(const engine::Contact& c);
};
