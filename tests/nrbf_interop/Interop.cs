// .NET side of the save-file interoperability tests, built as the assembly "Assembly-CSharp" so that
// Global+Mission resolves as it does in the game's own assembly.
//   dump FILE          deserialise FILE with BinaryFormatter and print it as JSON
//   write SHAPE FILE   serialise one of the sample saves below with BinaryFormatter
using System;
using System.Collections;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public class Global {
    public enum Mission { Fruit, Level, Object }
}

namespace Legacy {
    public enum Kind { First, Second, Third }
}

public static class Interop {
    public static int Main(string[] args) {
        try {
            if (args.Length == 2 && args[0] == "dump") {
                object root;
                using (var f = File.OpenRead(args[1])) root = new BinaryFormatter().Deserialize(f);
                var sb = new StringBuilder();
                Json(sb, root);
                var stdout = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
                stdout.Write(sb.ToString());
                stdout.Write('\n');
                stdout.Flush();
                return 0;
            }
            if (args.Length == 3 && args[0] == "write") {
                Hashtable h = Shape(args[1]);
                using (var f = File.Create(args[2])) new BinaryFormatter().Serialize(f, h);
                return 0;
            }
            Console.Error.WriteLine("usage: dump FILE | write current|old|legacy|othernames|edge FILE");
            return 2;
        } catch (Exception e) {
            Console.Error.WriteLine(e.GetType().Name + ": " + e.Message.Replace('\n', ' '));
            return 1;
        }
    }

    static bool[] Marks(int n, params int[] set) {
        var a = new bool[n];
        foreach (int i in set) a[i] = true;
        return a;
    }

    static Hashtable Table(params object[] kv) {
        var h = new Hashtable();
        for (int i = 0; i < kv.Length; i += 2) h.Add(kv[i], kv[i + 1]);
        return h;
    }

    static Hashtable Shape(string name) {
        switch (name) {
            case "current":
                return Table("level", 12, "score", 345, "key", 2, "keyLevel", 11,
                    "skins", Marks(54, 8, 27, 53, 3), "skin", 8, "sweeperId", 0, "levelSkin", 0, "ballSkin", 8,
                    "version", "1.4.2", "challengeUnloked", Marks(10, 0, 1), "challengeCompleted", Marks(10, 0),
                    "installDate", 1700000000L,
                    "tip", Table("Challenge", true, "Store", false, "Mission", false, "Vip", false,
                        "GetSkin", false, "GetTheme", false, "NewChallenge", true, "NewStore", true,
                        "NewMission", false),
                    "mission", Table("Date", 17, "Played", 0, Global.Mission.Fruit, 3, Global.Mission.Level, 1,
                        Global.Mission.Object, 140, "DoneFruit", false, "DoneLevel", true, "DoneObject", false),
                    "crm", Table("ClaimX", 2, "StartPowerIndex", 1, "NonFailCounter", 4, "FailCounter", 0,
                        "AskUnlockCount", new int[] {0, 1, 0, 0, 0}, "AskUnlockIndex", new int[] {0, 0, 0, 0, 1},
                        "Claim", false, "Bonus", false, "StartPowerUp", false, "UnlockPowerUp", false,
                        "UnlockSkin", true, "UnlockSweeper", false, "Continue", false, "Challenge", false,
                        "Expert", false),
                    "unlocked", Table("Blade", true, "Magnet", false, "Arm", false, "Scale", false, "All", false,
                        "Skin7", false, "Skin6", false, "Emoji", false, "Oceon", false),
                    "vip", Marks(36, 9, 27), "vipGiftDate", 0L, "vipGiftCount", 0, "lang", null);
            case "old":
                // Before the language setting and the fifth unlock category; missions keyed by name.
                return Table("level", 40, "score", 1200, "skins", Marks(30, 8, 27, 4), "skin", 4,
                    "mission", Table("Date", 3, "Fruit", 5, "Level", 2, "Object", 20),
                    "crm", Table("ClaimX", 3, "AskUnlockIndex", new int[] {2, 3, 4, 5},
                        "AskUnlockCount", new int[] {1, 1, 1, 1}),
                    "unlocked", Marks(8, 1), "installDate", 1600000000L);
            case "legacy":
                return Table("level", 2, "unlocked", new int[] {0, 1, 1, 0, 0, 0, 0, 0}, "version", "0.9");
            case "othernames":
                // Enum keys of other types than Global+Mission, read by their integer value.
                return Table("mission", Table(Legacy.Kind.First, 1, Legacy.Kind.Third, 3, DayOfWeek.Monday, 7,
                    "Date", 9), "kind", Global.Mission.Object);
            case "edge": {
                string shared = "shared text";
                var inner = Table("x", 1);
                var big = new Hashtable();
                for (int i = 0; i < 1000; ++i) big.Add("k" + i, i % 3 == 0 ? (object)i : (i % 3 == 1 ? (object)null : "v" + i));
                var h = Table("unicode", "Grüße, 世界 🎈", "long", new string('x', 300), "s1", shared, "s2", shared,
                    "min32", int.MinValue, "max32", int.MaxValue, "min64", long.MinValue, "max64", long.MaxValue,
                    "emptyBools", new bool[0], "emptyInts", new int[0], "empty", new Hashtable(),
                    "inner1", inner, "inner2", inner, "big", big);
                h.Add("empty key", "");
                for (int i = 0; i < 300; ++i) h.Add("null" + i, null);
                return h;
            }
        }
        throw new ArgumentException("unknown shape " + name);
    }

    static void Json(StringBuilder sb, object v) {
        if (v == null) { sb.Append("null"); return; }
        if (v is Hashtable) {
            var h = (Hashtable)v;
            sb.Append('{');
            bool first = true;
            foreach (DictionaryEntry e in h) {
                if (!first) sb.Append(',');
                first = false;
                JsonString(sb, e.Key is Enum ? MissionName(e.Key) : (string)e.Key);
                sb.Append(':');
                Json(sb, e.Value);
            }
            sb.Append('}');
        } else if (v is Enum) {
            sb.Append("{\"$enum\":");
            JsonString(sb, MissionName(v));
            sb.Append('}');
        } else if (v is int) {
            sb.Append(((int)v).ToString());
        } else if (v is long) {
            sb.Append("{\"$int64\":").Append(((long)v).ToString()).Append('}');
        } else if (v is bool) {
            sb.Append((bool)v ? "true" : "false");
        } else if (v is string) {
            JsonString(sb, (string)v);
        } else if (v is bool[]) {
            sb.Append('[');
            var a = (bool[])v;
            for (int i = 0; i < a.Length; ++i) sb.Append(i > 0 ? "," : "").Append(a[i] ? "true" : "false");
            sb.Append(']');
        } else if (v is int[]) {
            var a = (int[])v;
            if (a.Length == 0) { sb.Append("{\"$int32[]\":[]}"); return; }
            sb.Append('[');
            for (int i = 0; i < a.Length; ++i) sb.Append(i > 0 ? "," : "").Append(a[i].ToString());
            sb.Append(']');
        } else {
            throw new InvalidDataException("unexpected value of type " + v.GetType().FullName);
        }
    }

    static string MissionName(object e) {
        return "Mission." + ((Global.Mission)Convert.ToInt32(e)).ToString();
    }

    static void JsonString(StringBuilder sb, string s) {
        sb.Append('"');
        foreach (char c in s) {
            if (c == '"' || c == '\\') sb.Append('\\').Append(c);
            else if (c < 0x20) sb.Append("\\u").Append(((int)c).ToString("x4"));
            else sb.Append(c);
        }
        sb.Append('"');
    }
}
