// Test helper: deterministic mutations of seed inputs (byte flips, truncations, insertions of
// bytes that matter to the readers, duplicated runs), for the malformed-input tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Mutations {
public:
    explicit Mutations(uint64_t seed) : state_(seed) {}

    uint32_t Next()
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 33);
    }

    // One to four mutations of text.
    std::string Mutate(std::string text)
    {
        static const char kSpecial[] = "<>/?!=\"'&;[]{}:,\\ \t\r\n-#\x04\x81\x82";
        const int rounds = 1 + Next() % 4;
        for (int r = 0; r < rounds; ++r) {
            const size_t at = text.empty() ? 0 : Next() % (text.size() + 1);
            switch (Next() % 6) {
            case 0:
                if (at < text.size()) text[at] = static_cast<char>(text[at] ^ (1 << (Next() % 8)));
                break;
            case 1:
                text.resize(at);
                break;
            case 2:
                text.insert(at, 1, kSpecial[Next() % (sizeof kSpecial - 1)]);
                break;
            case 3:
                text.insert(at, 1, static_cast<char>(Next() % 256));
                break;
            case 4:
                if (at < text.size()) text.erase(at, 1 + Next() % 8);
                break;
            default: {
                const size_t from = text.empty() ? 0 : Next() % text.size();
                text.insert(at, text.substr(from, 1 + Next() % 16));
            }
            }
        }
        return text;
    }

    // count mutated inputs, drawn in turn from the seeds.
    std::vector<std::string> Inputs(const std::vector<std::string>& seeds, int count)
    {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(Mutate(seeds[i % seeds.size()]));
        return out;
    }

private:
    uint64_t state_;
};
