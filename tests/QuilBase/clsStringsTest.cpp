/*
 * Checks clsStrings, a list of values with optional keys, and the integer list clsIntegers, from
 * splitting and joining to merging, searching and file storage. Most tests build a list with
 * Pairs, run one operation and compare the text from Render, which shows keys, values, order and
 * empty slots at once. The file tests work in a temporary directory of their own. FileSizeLimit
 * makes a write fail part-way for as long as it is in scope, so that the handling of a failed save
 * can be observed.
 */
#include "clsCStrings.h"
#include "clsStrings.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace quilbase;

namespace {

// Uses the stored length, so bytes behind a NUL would show up in a comparison too.
std::string Bytes(const clsString& s) { return std::string(s.c_str(), s.Length()); }

// "key>value" for a keyed item, the bare value otherwise, "<>" for an empty slot; "|" between.
std::string Render(const clsStrings& list)
{
    std::string r;
    for (int i = 0; i < list.Count(); ++i) {
        if (i) r += "|";
        const clsString* key = list.GetKey(i);
        const clsString* value = list.GetValue(i);
        // A slot without a value is different from an item whose value is an empty text: the first
        // shows as "<>", the second as nothing between the bars.
        if (!value) {
            r += "<>";
            continue;
        }
        // A null key writes no ">", while an empty key does. So "a" and ">a" show whether an item
        // has no key or an empty one.
        if (key) r += Bytes(*key) + ">";
        r += Bytes(*value);
    }
    return r;
}

// A null key stands for an item without a key. Put gets false for both flags, so a repeated key is
// appended and the list has the order and number of the pairs given.
clsStrings Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    clsStrings list;
    for (const auto& [key, value] : pairs) {
        if (key) list.Put(key, clsString(value), false, false);
        else list.AddCopy(clsString(value));
    }
    return list;
}

// Lowers the file-size limit so that writes past it fail with EFBIG, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The default action of SIGXFSZ ends the process. It has to be ignored before the limit
        // drops, so that a write past the limit returns an error instead.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        // Only the soft limit goes down. The hard limit stays, which lets the destructor raise the
        // soft one again without special rights.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the signal is ignored until the old limit is back, so no write
        // in between can end the process.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

} // namespace

TEST(clsStrings, SplitCutsPiecesByMode)
{
    // Mode 0 makes items without keys. Mode 1 uses each piece as key and value. Mode 2 cuts at the
    // first "=", so "y=a=b" gives y and "a=b", and a piece without "=" gets an empty value. Mode 3
    // takes the key from before the "=" but keeps the whole piece as value. prefixKey puts the
    // separator in front of the key, as in "&x". A separator at the end adds no item, one at the
    // start adds an empty one.
    struct Case {
        const char* text;
        char sep;
        int mode;
        bool trim, protect, unquote;
        char quote;
        bool prefixKey, urlDecode;
        const char* items;
    } cases[] = {
        {"a,b,,c,", ',', 0, false, false, false, 0, false, false, "a|b||c"},
        {",a", ',', 0, false, false, false, 0, false, false, "|a"},
        {",", ',', 0, false, false, false, 0, false, false, ""},
        {"", ',', 0, false, false, false, 0, false, false, ""},
        {"a", ',', 0, false, false, false, 0, false, false, "a"},
        {"  a , b ", ',', 0, true, false, false, 0, false, false, "a|b"},
        {"  a , b ", ',', 0, false, false, false, 0, false, false, "  a | b "},
        // Quotes protect separators only when asked; the quote character defaults to '.
        {"a,'b,c',d", ',', 0, false, false, false, 0, false, false, "a|'b|c'|d"},
        {"a,'b,c',d", ',', 0, false, true, false, 0, false, false, "a|'b,c'|d"},
        {"a,'b,c',d", ',', 0, false, true, true, 0, false, false, "a|b,c|d"},
        {"a,\"b,c\",'d,e'", ',', 0, false, true, false, '"', false, false, "a|\"b,c\"|'d|e'"},
        {"a;B", ';', 1, false, false, false, 0, false, false, "a>a|B>B"},
        {"x=1&y=&z", '&', 2, false, false, false, 0, false, false, "x>1|y>|z>"},
        {"x = 1 & y=a=b", '&', 2, true, false, false, 0, false, false, "x>1|y>a=b"},
        {"x=1&y=2", '&', 2, false, false, false, 0, true, false, "&x>1|&y>2"},
        {"q=a%20b%3D", '&', 2, false, false, false, 0, false, true, "q>a b="},
        {"q=a%20b", '&', 2, false, false, false, 0, false, false, "q>a%20b"},
        // The piece loses its closing quote first, then the value its opening one.
        {"n='v w'", ',', 2, false, false, true, 0, false, false, "n>v w"},
        {"n = v;m", ';', 3, true, false, false, 0, false, false, "n>n = v|m>m"},
        {"n=v", ';', 3, false, false, false, 0, true, false, ";n>n=v"},
    };
    for (const Case& c : cases) {
        // The list starts with two items, so each row also shows that Split drops what was there
        // before.
        clsStrings list(clsString("stale,items"), ',');
        const int n = list.Split(c.text, c.sep, c.mode, c.trim, c.protect, c.unquote, c.quote, c.prefixKey,
                                 c.urlDecode);
        EXPECT_EQ(Render(list), c.items) << c.text << " mode " << c.mode;
        EXPECT_EQ(n, list.Count()) << c.text;
    }

    // The text ends at its first NUL.
    clsString withNul;
    withNul.SetBytes("a,b\0c,d", 7);
    clsStrings list;
    EXPECT_EQ(list.Split(withNul, ','), 2);
    EXPECT_EQ(Render(list), "a|b");

    // SplitAppend keeps what is there; Split of one of the list's own values works.
    EXPECT_EQ(list.SplitAppend("c=3", ',', 2), 3);
    EXPECT_EQ(Render(list), "a|b|c>3");
    // The argument is a value owned by the list that Split is about to empty, so its text must be
    // taken before the old items go.
    list.Split(*list.GetValue(2), '=');
    EXPECT_EQ(Render(list), "3");
}

TEST(clsStrings, ConstructorsAndCopies)
{
    EXPECT_EQ(Render(clsStrings(clsString("a,,b,"), ',')), "a||b");
    EXPECT_EQ(Render(clsStrings(clsString(""), ',')), "");
    const char* texts[] = {"x", nullptr, "z"};
    // A null pointer in the array becomes an item with an empty text, not an empty slot.
    EXPECT_EQ(Render(clsStrings(texts, 3)), "x||z");

    clsStrings source = Pairs({{"k", "1"}, {nullptr, "free"}, {"j", "2"}});
    // With false the slot stays and the positions behind it do not move, so the next item lands at
    // index 3.
    source.RemoveAt(2, false); // an empty slot inside the list
    source.AddCopy(clsString("tail"));
    const clsStrings copy(source);
    // A missing key becomes an empty one, an empty slot an empty item.
    EXPECT_EQ(Render(copy), "k>1|>free|>|>tail");
    ASSERT_NE(copy.GetKey(1), nullptr);
    EXPECT_TRUE(copy.GetKey(1)->IsEmpty());
    // Different addresses show that each list has its own values, so changing or freeing one list
    // cannot touch the other.
    EXPECT_NE(copy.GetValue(0), source.GetValue(0)); // values are copies

    clsStrings assigned = Pairs({{"old", "x"}});
    assigned = source;
    EXPECT_EQ(Render(assigned), "k>1|>free|>|>tail");
    // Assigning a list to itself must not clear the items before they are copied.
    assigned = assigned;
    EXPECT_EQ(Render(assigned), "k>1|>free|>|>tail");
}

TEST(clsStrings, PutFlagsDecideBetweenKeepReplaceAndAppend)
{
    // Keys are compared without regard to case. replace overwrites the first match in place and
    // also takes over the new spelling of the key, k becoming K. unique leaves the old item alone
    // and returns its index. When the key is not found, both flags end in an append. An empty key
    // is stored as a key, not treated as a missing one.
    struct Case {
        const char* key;
        bool replace, unique;
        int index;
        const char* items;
    } cases[] = {
        {"k", false, false, 2, "k>old|j>x|k>new"},
        {"K", true, false, 0, "K>new|j>x"},
        {"k", false, true, 0, "k>old|j>x"},
        {"k", true, true, 0, "k>old|j>x"}, // unique is tested first
        {"n", true, false, 2, "k>old|j>x|n>new"},
        {"n", false, true, 2, "k>old|j>x|n>new"},
        {"", false, false, 2, "k>old|j>x|>new"},
    };
    for (const Case& c : cases) {
        clsStrings list = Pairs({{"k", "old"}, {"j", "x"}});
        EXPECT_EQ(list.Put(c.key, clsString("new"), c.replace, c.unique), c.index) << c.key;
        EXPECT_EQ(Render(list), c.items) << c.key << c.replace << c.unique;
        // The same rows go through the overload that takes the key as a clsString, which has to
        // behave alike.
        clsStrings same = Pairs({{"k", "old"}, {"j", "x"}});
        EXPECT_EQ(same.Put(clsString(c.key), clsString("new"), c.replace, c.unique), c.index) << c.key;
        EXPECT_EQ(Render(same), c.items) << c.key;
    }

    clsStrings list = Pairs({{"Name", "a"}, {nullptr, "b"}});
    EXPECT_TRUE(list.SetValue("NAME", "c"));
    EXPECT_EQ(Bytes(list.Value("name")), "c");
    EXPECT_EQ(Bytes(list.Value("missing")), "");
    EXPECT_TRUE(list.SetValueAt(1, "d"));
    // Index 2 is one past the end: SetValueAt changes existing items and does not append.
    EXPECT_FALSE(list.SetValueAt(2, "e"));
    EXPECT_EQ(Bytes(list.ValueAt(1)), "d");
    EXPECT_EQ(Bytes(list.ValueAt(9)), "");
    // The second argument limits the bytes copied, so "xyz" is stored as "xy"; the result is the
    // index of the new item.
    EXPECT_EQ(list.AddCopy("xyz", 2), 2);
    // SetValue replaced the key's spelling along with the value, hence NAME.
    EXPECT_EQ(Render(list), "NAME>c|d|xy");

    // Extract hands the value over and leaves an empty slot.
    EXPECT_EQ(Bytes(list.Extract("name")), "c");
    EXPECT_EQ(Render(list), "<>|d|xy");
    // The key went with the value, so a second call finds nothing and returns an empty text. The
    // count stays 3 because the slot remains.
    EXPECT_EQ(Bytes(list.Extract("name")), "");
    EXPECT_EQ(list.Count(), 3);
}

TEST(clsStrings, MergeAndAddFromHonourTheirFlags)
{
    // Sorted and longer than five items, so lookups go by halves.
    clsStrings base = Pairs({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"k", "old"}, {"z", "9"}});
    base.Sort();
    const clsStrings other = Pairs({{"K", "new"}, {nullptr, "free"}, {"m", "M"}});

    clsStrings kept(base);
    kept.Sort();
    kept.Merge(other, false);
    // With false a key already there keeps its value and items without a key are left out. The new
    // m goes to the end, behind z, because Merge does not sort again.
    EXPECT_EQ(Render(kept), "a>1|b>2|c>3|d>4|k>old|z>9|m>M");

    base.Merge(other, true);
    // With true the value of k is replaced but its spelling stays small, unlike with Put, and the
    // item without a key is appended as well.
    EXPECT_EQ(Render(base), "a>1|b>2|c>3|d>4|k>new|z>9|free|m>M");

    clsStrings self = Pairs({{"x", "1"}, {nullptr, "y"}});
    // The list grows while it is also the source. Only the two items present at the start may be
    // read, or the appended "y" would be merged again without end.
    self.Merge(self, true);
    EXPECT_EQ(Render(self), "x>1|y|y");

    // Items without a key are not taken over in these rows. skipKeys leaves out k and j, which the
    // list already has, so only n is added. skipValues leaves out "V" and "w", since they equal
    // "v" and "W" when case is ignored, so only j is added. replace overwrites k and j where they
    // stand and appends n.
    struct Case {
        bool skipKeys, skipValues, replace;
        const char* items;
    } cases[] = {
        {false, false, false, "k>v|j>W|k>V|n>w|j>x"},
        {true, false, false, "k>v|j>W|n>w"},
        {false, true, false, "k>v|j>W|j>x"},
        {false, false, true, "k>V|j>x|n>w"},
    };
    const clsStrings from = Pairs({{"k", "V"}, {nullptr, "free"}, {"n", "w"}, {"j", "x"}});
    for (const Case& c : cases) {
        clsStrings list = Pairs({{"k", "v"}, {"j", "W"}});
        const int n = list.AddFrom(from, c.skipKeys, c.skipValues, c.replace);
        EXPECT_EQ(n, list.Count());
        EXPECT_EQ(Render(list), c.items) << c.skipKeys << c.skipValues << c.replace;
    }
}

TEST(clsStrings, JoinWritesTheChosenRange)
{
    // start and end are both included. An end of -1 or past the list means the last item, a
    // negative start means 0, and a start behind the end gives an empty text. With keys, an item
    // without one still writes the key separator, as in "=a". A quote character encloses key and
    // value separately and is doubled inside them, giving 'it''s'.
    clsStrings list = Pairs({{nullptr, "a"}, {"k", "b"}, {"j", "it's"}});
    struct Case {
        const char* sep;
        bool useSep, withKeys;
        const char* keySep;
        int start, end;
        char quote;
        const char* text;
    } cases[] = {
        {", ", true, false, "=", 0, 1, 0, "a, b"},
        {", ", false, false, "=", 0, 1, 0, "ab"},
        {";", true, true, "=", 0, -1, 0, "=a;k=b;j=it's"},
        {";", true, true, ":", 1, 99, '\'', "'k':'b';'j':'it''s'"},
        {";", true, false, "=", 2, 1, 0, ""},
        {";", true, false, "=", -3, 0, 0, "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(list.Join(c.sep, c.useSep, c.withKeys, c.keySep, c.start, c.end, c.quote)), c.text)
            << c.start << ".." << c.end;

    // An empty slot at the start leaves a leading separator.
    list.RemoveAt(0, false);
    EXPECT_EQ(Bytes(list.Join(",")), ",b,it's");
}

TEST(clsStrings, ParseQueryAndSetLines)
{
    // The part before the question mark is returned and the rest is split at "&" into keys and
    // values. Without a question mark the whole text is the head and the list is empty. Decoding
    // turns %41 into A, so "%41b" becomes "Ab".
    struct Case {
        const char* url;
        bool urlDecode, prefixKey;
        const char* head;
        const char* items;
    } cases[] = {
        {"page.htm?x=1&y=2", false, false, "page.htm", "x>1|y>2"},
        {"page.htm", false, false, "page.htm", ""},
        {"p?a=%41b&c", true, false, "p", "a>Ab|c>"},
        {"p?a=1", false, true, "p", "&a>1"},
        {"p?", false, false, "p", ""},
    };
    for (const Case& c : cases) {
        clsStrings list;
        EXPECT_EQ(Bytes(list.ParseQuery(c.url, c.urlDecode, c.prefixKey)), c.head) << c.url;
        EXPECT_EQ(Render(list), c.items) << c.url;
    }

    clsStrings lines(clsString("stale"), ',');
    // CR LF and a single LF both end a line, but a CR alone is ordinary text. The empty line
    // between the two LFs counts, while the line end at the close adds nothing, which makes four
    // items.
    EXPECT_EQ(lines.SetLines("one\r\ntwo\n\nthr\ree\r\n"), 4);
    EXPECT_EQ(Render(lines), "one|two||thr\ree");
    // Mode 2 cuts at "=" as it does in Split, and the third argument takes the quotes off the
    // value.
    EXPECT_EQ(lines.SetLines("a=1\r\nb='2'", 2, true), 2);
    EXPECT_EQ(Render(lines), "a>1|b>2");
    EXPECT_EQ(lines.SetLines(""), 0);
    EXPECT_EQ(lines.Count(), 0);
}

TEST(clsStrings, FindAndRemoveValues)
{
    clsStrings list = Pairs({{"a", "Red"}, {nullptr, "green"}, {"b", "red"}, {nullptr, ""}, {nullptr, "  "}});
    EXPECT_EQ(list.FindValue("RED", scEqual), 0);
    // "Red" does not contain "ree", so the first hit is "green" at index 1.
    EXPECT_EQ(list.FindValue("ree", scContains), 1);
    EXPECT_EQ(list.FindValue("blue", scEqual), -1);

    clsStrings gaps(list);
    // With false the matches turn into empty slots and the other items keep their index. The
    // result is the number removed, here "Red" and "red", as case is ignored.
    EXPECT_EQ(gaps.RemoveValues("red", false), 2);
    EXPECT_EQ(Render(gaps), "<>|>green|<>|>|>  ");
    EXPECT_EQ(gaps.FindValue("green", scEqual), 1);

    // With true the gaps close at once, so green moves to index 0.
    EXPECT_EQ(list.RemoveValues("red", true), 2);
    EXPECT_EQ(Render(list), "green||  ");
    list.Add(nullptr);
    // Drops the slot just added and the item with an empty text. The item made of two blanks goes
    // only when the argument is true.
    list.RemoveEmpty(false);
    EXPECT_EQ(Render(list), "green|  ");
    list.RemoveEmpty(true);
    EXPECT_EQ(Render(list), "green");

    list.ClearSecure();
    EXPECT_EQ(list.Count(), 0);
}

TEST(clsStrings, SplitByKeywordsCutsClauses)
{
    // The first item has an empty key and holds the text before the first keyword found. Keywords
    // missing from the text are passed over, quoted ones do not cut, and the keys take their
    // spelling from this list. In the third row "from" is found at 8, and the search for "where"
    // goes on from there, so the "where" at 0 stays in the leading piece.
    clsCStrings keywords(clsString("select,from,where,order by"), ',');
    struct Case {
        const char* text;
        const char* items;
    } cases[] = {
        {"select a,'from' FROM t where x=1", ">|select> a,'from' |from> t |where> x=1"},
        {"SELECT a ORDER BY b", ">|select> a |order by> b"},
        // Keywords are looked for in list order only.
        {"where x from t", ">where x |from> t"},
        {"nothing here", ">nothing here"},
        {"", ">"},
    };
    for (const Case& c : cases) {
        // The list already holds an item, which shows that the clauses are appended and that the
        // result counts all items.
        clsStrings out = Pairs({{"pre", "kept"}});
        const int n = clsString(c.text).SplitByKeywords(keywords, out);
        EXPECT_EQ(n, out.Count()) << c.text;
        EXPECT_EQ(Render(out), std::string("pre>kept|") + c.items) << c.text;
    }
}

TEST(clsStrings, SaveToFileWritesKeysAndQuotes)
{
    TempDir dir;
    const clsString path = dir.File("list.txt");
    clsStrings list = Pairs({{"k", "a\\b"}, {nullptr, "say \"hi\""}});
    list.Add(nullptr);
    list.Put("e", clsString(), false, false);

    // The empty slot writes no line, whereas the item with an empty value writes a blank one: four
    // entries give three lines.
    EXPECT_TRUE(list.SaveToFile(path, false, false, true, '='));
    EXPECT_EQ(ReadAll(path), "a\\b\r\nsay \"hi\"\r\n\r\n");
    // Quoting doubles both quotes and backslashes. An item without a key writes "" in its place,
    // and an empty value is written without quotes.
    EXPECT_TRUE(list.SaveToFile(path, true, true, true, '='));
    EXPECT_EQ(ReadAll(path), "\"k\"=\"a\\\\b\"\r\n\"\"=\"say \"\"hi\"\"\"\r\n\"e\"=\r\n");
    // With false as the fourth argument the lines are added to the existing file. A key separator
    // of 0 writes nothing between key and value, hence "ka\b".
    EXPECT_TRUE(list.SaveToFile(path, true, false, false, 0));
    EXPECT_EQ(ReadAll(path), "\"k\"=\"a\\\\b\"\r\n\"\"=\"say \"\"hi\"\"\"\r\n\"e\"=\r\n"
                             "ka\\b\r\nsay \"hi\"\r\ne\r\n");

    clsStrings back;
    EXPECT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.Count(), 6);
    EXPECT_EQ(Bytes(back.ValueAt(3)), "ka\\b");
    // A size as second argument cuts the file into pieces of that many bytes instead of lines.
    EXPECT_TRUE(back.LoadFromFile(path, 8));
    EXPECT_EQ(Bytes(back.ValueAt(0)), "\"k\"=\"a\\\\");
    // Rounds up because a shorter last piece counts too: the 54 bytes give six pieces of 8 and one
    // of 6, so 7.
    EXPECT_EQ(back.Count(), (static_cast<int>(ReadAll(path).size()) + 7) / 8);

    clsStrings empty;
    EXPECT_TRUE(empty.SaveToFile(path));
    EXPECT_EQ(ReadAll(path), "");
    back.AddCopy("x");
    // An empty file is a successful load that clears the list; a file that cannot be read clears
    // it too but returns false.
    EXPECT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.Count(), 0);
}

TEST(clsStrings, FailedSavesAndLoadsReportFalse)
{
    TempDir dir;
    const clsString path = dir.File("keep.txt");
    WriteAll(path, "old\r\n");
    clsStrings list = Pairs({{"k", std::string(4000, 'v').c_str()}});

    // A save that fails part-way keeps the previous file and leaves no temporary file.
    {
        // The value is 4000 bytes long, so the write crosses the limit of 1024 part-way. The limit
        // holds for the whole process, so the block ends it before the checks below.
        FileSizeLimit limit(1024);
        EXPECT_FALSE(list.SaveToFile(path));
    }
    EXPECT_EQ(ReadAll(path), "old\r\n");
    // One directory entry means that only keep.txt is there and nothing was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

    EXPECT_FALSE(list.SaveToFile(dir.File("missing/list.txt")));
    const clsString folder = dir.File("folder");
    std::filesystem::create_directory(folder.c_str());
    EXPECT_FALSE(list.SaveToFile(folder));
    // The failed save must not have removed the directory or put a file in its place.
    EXPECT_TRUE(std::filesystem::is_directory(folder.c_str()));
    EXPECT_FALSE(list.SaveToFile(clsString(), false));
    // Writes to /dev/full fail as on a full disk. Not all systems have it, so the check depends on
    // its presence.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(list.SaveToFile(clsString("/dev/full"), false, false, false));
    }

    // A file that cannot be read leaves the list empty and reports false.
    list.AddCopy("x");
    EXPECT_FALSE(list.LoadFromFile(dir.File("absent.txt")));
    EXPECT_EQ(list.Count(), 0);
    list.AddCopy("x");
    // On POSIX systems a directory can be opened for reading and fails only at the read, so an
    // open that works does not prove the load did.
    EXPECT_FALSE(list.LoadFromFile(folder));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.LoadFromFile(path));
    EXPECT_EQ(Render(list), "old");
}

TEST(clsIntegers, KeyedInts)
{
    clsIntegers ints;
    EXPECT_EQ(ints.AddInt("a", 5), 0);
    // AddInt does not look for an equal key: "A" gets its own place although it matches "a", and
    // Value then returns the first match, 5.
    EXPECT_EQ(ints.AddInt("A", 6), 1);
    EXPECT_EQ(ints.AddInt("b", -1), 2);
    EXPECT_EQ(ints.Value("a"), 5);
    EXPECT_EQ(ints.Value("B"), -1);
    // A missing key and an index outside the list both give 0, so the result alone does not tell
    // them from a stored 0.
    EXPECT_EQ(ints.Value("c"), 0);
    EXPECT_EQ(ints.ValueAt(1), 6);
    EXPECT_EQ(ints.ValueAt(3), 0);
    EXPECT_EQ(ints.ValueAt(-1), 0);
}
