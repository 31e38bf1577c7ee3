#pragma once
// Values the publisher can change without an update: gameplay tuning, the ending, and the level
// order that says, per level number, which kind of level is played with which level id. Each has a
// built-in default that the remote-config client may override when this object is created.
#include <functional>
#include <string>
#include <vector>

class RemoteValues {
  public:
    // What the values are read from: each getter returns the remote value of `key`, or `def` when
    // there is none (or it has the wrong kind).
    struct Source {
        std::function<bool(const std::string& key, bool def)> GetBool;
        std::function<int(const std::string& key, int def)> GetInt;
        std::function<float(const std::string& key, float def)> GetFloat;
        std::function<std::string(const std::string& key, const std::string& def)> GetString;
    };

    bool autoDifficulty = true;
    int successCount = 7;
    int failCount = 2;
    float sweeperSpeed = 5.5f;
    float sweeperThrust = 8.f;
    std::vector<std::string> levelOrder;
    std::vector<std::string> standartOrder;  // used once levelOrder runs out
    bool movingCamera = false;
    bool kickBalls = false;
    bool happyEnding = true;
    bool rampEnding = false;  // derived: either ramp variant
    bool rampEndingWithTap = false;
    bool rampEndingWithPower = false;

    static constexpr const char* DefaultLevelOrder =
        "1,2,3,X1,1,X2,C2,X3,B1,X4,W1,X5,X6,C3,C4,W2,W3,B2,B4,2,C5,3,W4,4,B5";
    static constexpr const char* DefaultStandartOrder =
        "1,2,3,4,B1,5,6,7,8,B2,9,10,11,12,B3,13,14,15,16,B4,17,18,19,20,B5,21,22,23,24,B6,25,26,27,28,B7,"
        "29,30,31,32,B8,33,34,35,36,B9,37,38,39,40,B10";

    // Sets the defaults, then loads the remote values from the remote-config client.
    RemoteValues();
    // Sets the defaults, then loads from `source`.
    explicit RemoteValues(const Source& source);

    // Applies the remote values (at most one ending ends up on: tap ramp, energy ramp, prize drive).
    void Load(const Source& source);

    // Kind (Level::Type value) of the order entry at 0-based position `id`; 0 when there is none.
    int GetLevelType(int id) const;
    // Level id of that entry; -1 when there is none.
    int GetLevelId(int id) const;

    static std::vector<std::string> Split(const std::string& text);

  private:
    const std::string* Entry(int id) const;
};
