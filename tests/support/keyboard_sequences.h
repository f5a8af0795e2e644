// Every key sequence the keyboard can record, each with the key function
// the same keys run live.
#pragma once

#include <string>
#include <vector>

struct Recordable {
    std::string seq;
    std::string key;
};

inline std::vector<Recordable> KeyboardSequences() {
    std::vector<Recordable> all;
    auto add = [&](const std::string& seq, const std::string& key) { all.push_back({seq, key}); };
    const std::vector<std::string> digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const std::vector<std::string> fin{"11", "12", "13", "14", "15"};
    const std::vector<std::string> ops{"10", "20", "21", "30", "40"};

    for (const auto& d : digits) {
        add(d, "Key0_9");
    }
    for (const char* c : {"10", "11", "12", "13", "14", "15", "16", "20", "21", "22", "23", "24",
                          "25", "26", "30", "31", "33", "34", "35", "36", "40", "48", "49"}) {
        add(c, std::string("Key") + c);
    }
    // f: a digit is FIX; f . is SCI.
    for (const auto& d : digits) {
        add("42|" + d, "Key4209");
    }
    for (const char* k :
         {"11", "12", "13", "14", "15", "21", "22", "23", "24", "25", "32", "34", "35", "48"}) {
        add(std::string("42|") + k, std::string("Key42") + k);
    }
    // g, and GTO with its three digits.
    for (const char* k : {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "11", "12", "13", "14",
                          "15", "16", "21", "22", "23", "24", "25", "26", "31", "34", "35", "48", "49"}) {
        add(std::string("43|") + k, std::string("Key43") + k);
    }
    for (const char* line : {"000", "001", "005", "123", "999"}) {
        add(std::string("43|33|") + line, "Key4333");
    }
    // STO and RCL: a digit goes to parVal; the point forms reach R.0-R.9 with
    // a digit and the plain financial register with a financial key.
    for (const std::string p : {"44", "45"}) {
        for (const auto& d : digits) {
            add(p + "|" + d, "Key" + p);
            add(p + "|48|" + d, "Key" + p + "48");
            for (const auto& op : ops) {
                add(p + "|" + op + "|" + d, "Key" + p + op);
            }
        }
        for (const auto& k : fin) {
            add(p + "|" + k, "Key" + p + k);
            add(p + "|48|" + k, "Key" + p + k);
            for (const auto& op : ops) {
                add(p + "|" + op + "|" + k, "Key" + p + op + k);
            }
        }
    }
    add("44|26", "Key4426");
    for (const auto& d : digits) {
        add("45|43|" + d, "Key45"); // RCL g d: the g is dropped
    }
    for (const auto& k : fin) {
        add("45|43|" + k, "Key4543" + k);
    }
    add("45|43|31", "Key454331");
    add("45|49", "Key4549");
    return all;
}
