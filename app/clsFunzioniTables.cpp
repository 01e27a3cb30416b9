// The millesimal tables of one condominium: both passes, relating, forcing and the parameters' sums.
#include "Baseutils.h"
#include "Utilitiescomuni.h"
#include "clsCurrency.h"
#include "clsFunzioni.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

using quilbase::clsString;

namespace {

// One computed table of the run: its code and each unit's value before the forcing correction,
// as the later tables' formulas see it.
struct clsMillesimiTabella {
    clsString code;
    std::unordered_map<int, clsString> values;
};

// Variables published by name for one unit beyond its row: each its name and text.
using UnitVariables = std::vector<std::pair<const clsString*, const clsString*>>;

// The same name objects in the same order.
bool SameNames(const UnitVariables& a, const UnitVariables& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first) return false;
    return true;
}

// What SetUnitParameters publishes for each unit, read once for all the units of a run: each
// value under its parameter's code, in the order of its join (by idParametro, then as stored).
class clsUnitParameters {
public:
    explicit clsUnitParameters(TOrtanisArchive* archive)
    {
        clsOrtanisCursor value(archive, "select * from ParametriUnita");
        clsOrtanisCursor parameter(archive, "select * from Parametri");
        // Either missing fails the join: nothing to publish.
        if (value.handle < 0 || parameter.handle < 0) return;
        const int idParametro = archive->SqlGetFieldColumn(parameter.handle, "idParametro");
        const int codice = archive->SqlGetFieldColumn(parameter.handle, "Codice");
        for (; !parameter.Eof(); parameter.Next())
            codes_[archive->SqlGetIntFieldByColumn(parameter.handle, idParametro, -1)].push_back(
                archive->SqlGetTextFieldByColumn(parameter.handle, codice, -1));
        const int idUnita = archive->SqlGetFieldColumn(value.handle, "idUnita");
        const int valueParameter = archive->SqlGetFieldColumn(value.handle, "idParametro");
        const int valore = archive->SqlGetFieldColumn(value.handle, "Valore");
        for (; !value.Eof(); value.Next())
            byUnit_[archive->SqlGetIntFieldByColumn(value.handle, idUnita, -1)].push_back(
                {archive->SqlGetIntFieldByColumn(value.handle, valueParameter, -1),
                 clsString().SetDouble(archive->SqlGetDoubleFieldByColumn(value.handle, valore, -1))});
        for (auto& [unit, values] : byUnit_)
            std::stable_sort(values.begin(), values.end(),
                             [](const Value& a, const Value& b) { return a.idParametro < b.idParametro; });
    }

    // The unit's variables, each its code and text, in the order they are published.
    void Collect(int idUnita, UnitVariables& variables) const
    {
        const auto values = byUnit_.find(idUnita);
        if (values == byUnit_.end()) return;
        for (const Value& v : values->second) {
            const auto codes = codes_.find(v.idParametro);
            if (codes == codes_.end()) continue;
            for (const clsString& code : codes->second)
                if (!code.IsEmpty()) variables.emplace_back(&code, &v.text);
        }
    }

private:
    struct Value {
        int idParametro;
        clsString text;
    };
    std::unordered_map<int, std::vector<Value>> byUnit_;
    // Each parameter's codes in table order (one, unless keys repeat).
    std::unordered_map<int, std::vector<clsString>> codes_;
};

// The rows of the units, added as "insert into Millesimi(<fields>) values(<texts>)" adds them,
// each field taking its text in the statement's order, through one cursor instead of one
// statement each.
class clsMillesimiAppender {
public:
    static constexpr int kFields = 6;

    clsMillesimiAppender(TOrtanisArchive* archive, int idCondominio)
        : archive_(archive), cursor_(archive, clsString("select * from Millesimi where idCondominio=") + idCondominio)
    {
        static const char* const names[kFields] = {"idCondominio", "idTabella", "idUnita", "Millesimi", "MillesimiCalc", "Ordine"};
        for (int i = 0; i < kFields; ++i) columns_[i] = archive->SqlGetFieldColumn(cursor_.handle, names[i]);
    }

    void Add(const clsString (&texts)[kFields])
    {
        if (cursor_.handle < 0) {
            archive_->SqlExecute(clsString("insert into Millesimi(idCondominio,idTabella,idUnita,Millesimi,MillesimiCalc,"
                                           "Ordine) values(") +
                                 texts[0] + "," + texts[1] + "," + texts[2] + "," + texts[3] + "," + texts[4] + "," +
                                 texts[5] + ")");
            return;
        }
        if (archive_->SqlNewDataRow(cursor_.handle, false) < 0) return;
        for (int i = 0; i < kFields; ++i)
            if (columns_[i] >= 0) archive_->SqlSetTextFieldByColumn(cursor_.handle, columns_[i], texts[i], -1);
    }

private:
    TOrtanisArchive* archive_;
    clsOrtanisCursor cursor_;
    int columns_[kFields];
};

// What "select * from Gruppi left join UnitaGruppo on Gruppi.idGruppo=UnitaGruppo.idGruppo left
// join Unita on UnitaGruppo.idUnita=Unita.idUnita where Gruppi.idGruppo=<tree> order by
// Unita.Ordine,Unita.idUnita" gives a table, found in the three tables read once for all the
// tables instead of one join each. Each join pairs the rows sorted by their key, stably, with the
// other side's rows of that key in their table's order, and keeps a row without a match, its
// new fields 0; the last sort is stable too. A cursor of each table, its fields named as the
// join names them, publishes the parts of a row.
class clsGroupUnits {
public:
    // A joined row by the slots of its parts in their cursors; -1 for a part without a match.
    struct Row {
        int group, member, unit;
    };

    explicit clsGroupUnits(TOrtanisArchive* archive)
        : groups(archive, "select * from Gruppi"), members(archive, "select * from UnitaGruppo"),
          units(archive, "select * from Unita"), archive_(archive)
    {
        archive->SqlSetPrefix(groups.handle, "Gruppi.", true);
        archive->SqlSetPrefix(members.handle, "UnitaGruppo.", true);
        archive->SqlSetPrefix(units.handle, "Unita.", true);
        groupKeys_ = Read(groups, "Gruppi.idGruppo", nullptr);
        const std::vector<std::pair<int, int>> member = Read(members, "UnitaGruppo.idGruppo", "UnitaGruppo.idUnita");
        const std::vector<std::pair<int, int>> unit = Read(units, "Unita.idUnita", "Unita.Ordine");
        for (size_t slot = 0; slot < member.size(); ++slot) {
            members_.push_back({member[slot].first, static_cast<int>(slot)});
            memberUnit_.push_back(member[slot].second);
        }
        for (size_t slot = 0; slot < unit.size(); ++slot) {
            units_.push_back({unit[slot].first, static_cast<int>(slot)});
            unitOrder_.push_back(unit[slot]);
        }
        std::sort(members_.begin(), members_.end(), ByKey);
        std::sort(units_.begin(), units_.end(), ByKey);
    }

    // The rows of the groups in the tree in the cursor's order, and the ids the join draws: its
    // row set, and for each of the two joins one for the other side and one for each row it makes.
    std::vector<Row> Rows(const std::vector<int>& tree, int& draws) const
    {
        std::vector<Paired> paired;
        for (size_t slot = 0; slot < groupKeys_.size(); ++slot) {
            const int key = groupKeys_[slot].first;
            if (std::find(tree.begin(), tree.end(), key) != tree.end())
                paired.push_back({key, {static_cast<int>(slot), -1, -1}});
        }
        draws = 1;
        if (paired.empty()) return {};
        paired = Join(paired, members_, draws, [this](Paired& p, int slot) {
            p.row.member = slot;
            p.key = slot < 0 ? 0 : memberUnit_[static_cast<size_t>(slot)];
        });
        paired = Join(paired, units_, draws, [](Paired& p, int slot) { p.row.unit = slot; });
        const auto order = [this](const Paired& p) {
            if (p.row.unit < 0) return std::pair<int, int>(0, 0);
            const std::pair<int, int>& unit = unitOrder_[static_cast<size_t>(p.row.unit)];
            return std::pair<int, int>(unit.second, unit.first);
        };
        std::stable_sort(paired.begin(), paired.end(),
                         [&](const Paired& a, const Paired& b) { return order(a) < order(b); });
        std::vector<Row> rows;
        rows.reserve(paired.size());
        for (const Paired& p : paired) rows.push_back(p.row);
        return rows;
    }

    // Publishes the row's parts, then its place, as the joined cursor published the row.
    void Publish(const Row& row, int index) const
    {
        archive_->SqlSetCurrentRow(groups.handle, row.group);
        archive_->SqlSetCurrentRow(members.handle, row.member);
        archive_->SqlSetCurrentRow(units.handle, row.unit);
        for (const clsOrtanisCursor* cursor : {&groups, &members, &units}) archive_->SqlAddVariables(cursor->handle, "");
        archive_->AddVariable2("$ROW_INDEX", clsString().SetInt(index));
    }

    const clsOrtanisCursor groups, members, units;

private:
    // A row's slot under the key a join pairs it on.
    struct Keyed {
        int key, slot;
    };
    // A row being joined and the key the next join pairs it on.
    struct Paired {
        int key;
        Row row;
    };

    static bool ByKey(const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.slot < b.slot; }

    // Pairs the rows, stably sorted by their key, with the other side's rows of that key or keeps
    // one alone (slot -1).
    template <typename Attach>
    static std::vector<Paired> Join(std::vector<Paired> left, const std::vector<Keyed>& right, int& draws, Attach attach)
    {
        std::stable_sort(left.begin(), left.end(), [](const Paired& a, const Paired& b) { return a.key < b.key; });
        std::vector<Paired> joined;
        for (const Paired& p : left) {
            auto at = std::lower_bound(right.begin(), right.end(), Keyed{p.key, INT_MIN}, ByKey);
            const bool alone = at == right.end() || at->key != p.key;
            for (; at != right.end() && at->key == p.key; ++at) attach(joined.emplace_back(p), at->slot);
            if (alone) attach(joined.emplace_back(p), -1);
        }
        draws += 1 + static_cast<int>(joined.size());
        return joined;
    }

    // Each slot's values of the two columns (the second 0 without a name).
    std::vector<std::pair<int, int>> Read(const clsOrtanisCursor& cursor, const char* first, const char* second) const
    {
        std::vector<std::pair<int, int>> values;
        if (cursor.handle < 0) return values;
        const int a = archive_->SqlGetFieldColumn(cursor.handle, first);
        const int b = second ? archive_->SqlGetFieldColumn(cursor.handle, second) : -1;
        const int count = archive_->SqlGetRowCount(cursor.handle);
        for (int slot = 0; slot < count; ++slot) {
            archive_->SqlSetCurrentRow(cursor.handle, slot);
            values.emplace_back(archive_->SqlGetIntFieldByColumn(cursor.handle, a, -1),
                                b < 0 ? 0 : archive_->SqlGetIntFieldByColumn(cursor.handle, b, -1));
        }
        return values;
    }

    TOrtanisArchive* archive_;
    // By slot: Gruppi's idGruppo, UnitaGruppo's idUnita, Unita's idUnita and Ordine.
    std::vector<std::pair<int, int>> groupKeys_;
    std::vector<int> memberUnit_;
    std::vector<std::pair<int, int>> unitOrder_;
    // UnitaGruppo by idGruppo and Unita by idUnita, in slot order within a key.
    std::vector<Keyed> members_, units_;
};

// Whether an amount of this size, scaled by 10^decimals, fits the 64-bit value of clsCurrency,
// which would hold 0 in its place.
bool FitsAmount(double magnitude, int decimals)
{
    const long double scaled = static_cast<long double>(quilbase::Baseutils::Pow10(decimals)) * magnitude;
    return std::isfinite(scaled) && static_cast<double>(scaled) + 0.5 < 9223372036854775808.0;
}

// Half away from zero at the decimals, as the table's values are stored. An amount too large for
// the 64-bit value is a whole number in a double already and stays as it is.
double RoundAmount(double value, int decimals)
{
    if (FitsAmount(std::fabs(value), decimals)) return clsFunzioni::RoundMillesimi(value, decimals);
    return std::isfinite(value) ? value : 0;
}

// A unit's row of the first pass, written once the table's decimals are known.
struct UnitValue {
    int idUnita;
    int order;
    double raw;
};

// The most decimals, up to the table's own, at which every amount the table rounds fits: each value as the second pass relates it, their sum and
// the forcing's correction. A value that is no number is the evaluator's failure, not a size.
int DecimalsThatFit(const std::vector<UnitValue>& values, double rawTotal, bool related, bool forced, int own)
{
    double largest = 0, sum = 0;
    for (const UnitValue& v : values) {
        const double value = related && rawTotal != 0 ? 1000 / rawTotal * v.raw : v.raw;
        if (!std::isfinite(value)) continue;
        largest = std::max(largest, std::fabs(value));
        sum += value;
    }
    largest = std::max(largest, std::fabs(sum));
    if (forced) largest = std::max(largest, std::fabs(1000 - sum));
    int decimals = own;
    while (decimals > 0 && !FitsAmount(largest, decimals)) --decimals;
    return decimals;
}

} // namespace

void clsFunzioni::ComputeTables(int idCondominio)
{
    Archive->SqlExecute(clsString("delete from Millesimi where idCondominio=") + idCondominio);
    Archive->SqlExecute(clsString("update Tabelle set TotMillesimi=0 where idCondominio=") + idCondominio);
    Cursor table(Archive, clsString("select * from Condomini left join Tabelle on "
                                    "Condomini.idCondominio=Tabelle.idCondominio left join Gruppi on "
                                    "Tabelle.idGruppo=Gruppi.idGruppo where Condomini.idCondominio=") +
                              idCondominio + " order by Tabelle.Ordine,Tabelle.idTabella");
    std::vector<clsMillesimiTabella> computed;
    if (!table.Eof()) {
        Archive->AddVariable2("SUPERFICIE_TOT", Plain(table.Double("Condomini.SupVirt")));
        Archive->AddVariable2("VOLUME_TOT", Plain(table.Double("Condomini.VolVirt")));
        Archive->AddVariable2("SUPRAD_TOT", Plain(table.Double("Condomini.RadVirt")));
        Archive->AddVariable2("POTTERM_TOT", Plain(table.Double("Condomini.TrmVirt")));
    }

    {
        // A value an earlier build left under a deleted unit counts nowhere.
        std::unordered_set<int> units;
        for (Cursor unit(Archive, "select * from Unita"); !unit.Eof(); unit.Next()) units.insert(unit.Int("idUnita"));
        Cursor parameter(Archive, clsString("select * from Parametri left join ParametriUnita on "
                                            "Parametri.idParametro=ParametriUnita.idParametro where "
                                            "Parametri.idCondominio=") +
                                      idCondominio + " order by Parametri.Ordine");
        int current = 0;
        clsString code;
        double sum = 0;
        const auto close = [&] {
            Archive->SqlExecute(clsString("update Parametri set SommaParametro=") + Plain(sum) +
                                " where idParametro=" + current);
            Archive->AddVariable2(clsString("SOMMA_") + code, Plain(sum));
        };
        bool any = false;
        for (; !parameter.Eof(); parameter.Next()) {
            const int id = parameter.Int("Parametri.idParametro");
            if (any && id != current) close();
            if (!any || id != current) {
                current = id;
                code = parameter.Text("Parametri.Codice");
                sum = 0;
            }
            any = true;
            if (units.count(parameter.Int("ParametriUnita.idUnita")) > 0)
                sum += parameter.Double("ParametriUnita.Valore");
        }
        if (any) close();
    }

    std::unique_ptr<clsUnitParameters> parameters;
    std::unique_ptr<clsGroupUnits> groupUnits;
    clsMillesimiAppender appender(Archive, idCondominio);
    Archive->PushVariables();
    for (; !table.Eof(); table.Next()) {
        const int idTabella = table.Int("Tabelle.idTabella");
        // A condominium without tables joins to one row of empty table fields.
        if (idTabella == 0) continue;
        Archive->SqlAddVariables(table.handle, "");
        const int idGruppo = table.Int("Gruppi.idGruppo");
        if (idGruppo == 0) {
            ShowWarningBox(ToAnsiString(clsString(("Manca il gruppo per la tabella '" + table.Text("Tabelle.Nome") + "'").c_str())),
                           "Mibo - ricalcolo tabelle");
            // Without its group the table has no units of its own: no rows, total 0.
            continue;
        }
        Archive->AddVariable2("SUPERFICIE_GRU", Plain(table.Double("Gruppi.SupVirt")));
        Archive->AddVariable2("VOLUME_GRU", Plain(table.Double("Gruppi.VolVirt")));
        Archive->AddVariable2("SUPRAD_GRU", Plain(table.Double("Gruppi.RadVirt")));
        Archive->AddVariable2("POTTERM_GRU", Plain(table.Double("Gruppi.TrmVirt")));
        const int ownDecimals = table.Int("Tabelle.Decimali");
        const clsString formula = table.Text("Tabelle.Formula");
        const clsString name = table.Text("Tabelle.Nome");
        const bool related = table.Int("Tabelle.bRapporta1000") != 0;
        const bool forced = table.Int("Tabelle.bForza1000") != 0;
        clsMillesimiTabella result{table.Text("Tabelle.Codice"), {}};
        std::vector<UnitValue> values;

        {
            // The join's cursor and its rows' ids: the first table opening the three cursors
            // draws three of them.
            int opened = 0;
            if (!groupUnits) {
                groupUnits = std::make_unique<clsGroupUnits>(Archive);
                opened = 3;
            }
            int draws = 0;
            const std::vector<clsGroupUnits::Row> rows = groupUnits->Rows(GroupTree(idGruppo), draws);
            DrawIds(draws - opened);
            const clsOrtanisCursor& unit = groupUnits->units;
            // A unit in two groups of the tree gets one row, at its first place.
            std::unordered_set<int> seen;
            const Column idUnitaCol(Archive, unit, "Unita.idUnita"), interno(Archive, unit, "Unita.Interno"),
                supVirt(Archive, unit, "Unita.SupVirt"), volVirt(Archive, unit, "Unita.VolVirt"),
                radVirt(Archive, unit, "Unita.RadVirt"), trmVirt(Archive, unit, "Unita.TrmVirt");
            // A unit's scope holds its row, its quantities, its parameters and the earlier tables
            // it is in. The next unit that publishes the same names in the same order sets every
            // one of them again, so it takes over the scope as it is, and the row's fields go to
            // the places they had; the formula runs in an empty scope of its own on top, so that
            // what it sets goes with it.
            UnitVariables variables, published;
            bool open = false;
            for (size_t place = 0; place < rows.size(); ++place) {
                const clsGroupUnits::Row& row = rows[place];
                const int order = static_cast<int>(place) + 1;
                // A row without its unit reads as unit 0.
                if (row.unit < 0) continue;
                Archive->SqlSetCurrentRow(unit.handle, row.unit);
                const int idUnita = idUnitaCol.Int();
                if (idUnita == 0 || !seen.insert(idUnita).second) continue;
                if (!parameters) parameters = std::make_unique<clsUnitParameters>(Archive);
                variables.clear();
                parameters->Collect(idUnita, variables);
                for (const clsMillesimiTabella& earlier : computed) {
                    const auto found = earlier.values.find(idUnita);
                    if (found != earlier.values.end()) variables.emplace_back(&earlier.code, &found->second);
                }
                if (!open || !SameNames(variables, published)) {
                    if (open) Archive->PopVariables();
                    Archive->PushVariables();
                    open = true;
                    published = variables;
                }
                groupUnits->Publish(row, order - 1);
                Archive->AddVariable2("SUPERFICIE", Plain(supVirt.Double()));
                Archive->AddVariable2("VOLUME", Plain(volVirt.Double()));
                Archive->AddVariable2("SUPERFICIE_RADIANTE", Plain(radVirt.Double()));
                Archive->AddVariable2("POTENZA_TERMICA", Plain(trmVirt.Double()));
                for (const auto& [code, text] : variables) Archive->AddVariable2(*code, *text);
                Archive->PushVariables();
                const double raw = Evaluate(formula, [&] {
                    const std::string unit = "'" + Std(interno.Text()) + "'";
                    return FormulaFailure{"Tabella '" + Std(name) + "', unit\xE0 " + unit, {}, {}, "Formula",
                                          "Tabella '" + Std(name) + "'", unit, "unit\xE0"};
                });
                Archive->PopVariables();
                values.push_back({idUnita, order, raw});
            }
            if (open) Archive->PopVariables();
        }

        double total = 0;
        for (const UnitValue& v : values) total += v.raw;
        // Below 0 counts as 2 and above 18 as 18, as the rounding takes them.
        const int own = ownDecimals < 0 ? 2 : std::min(ownDecimals, 18);
        const int decimals = DecimalsThatFit(values, total, related, forced, own);
        if (decimals < own)
            warnings_.push_back("Tabella '" + Std(name) + "': calcolata con " + std::to_string(decimals) +
                                " decimali invece di " + std::to_string(ownDecimals) +
                                " (con pi\xF9 decimali i valori sono troppo grandi)");
        for (const UnitValue& v : values) {
            clsString text;
            if (related) text = Plain(v.raw);
            else if (FitsAmount(std::fabs(v.raw), decimals)) text = quilbase::clsCurrency(v.raw, decimals).ToString();
            else text = Plain(RoundAmount(v.raw, decimals));
            appender.Add({clsString() + idCondominio, clsString() + idTabella, clsString() + v.idUnita, text,
                          Plain(v.raw), clsString() + v.order});
        }

        double largest = -1000, smallest = 1000, sum = 0;
        int largestUnit = -1, smallestUnit = -1;
        {
            Cursor row(Archive, clsString("select * from Millesimi where idTabella=") + idTabella);
            const Column idUnitaCol(Archive, row, "idUnita"), millesimi(Archive, row, "Millesimi");
            for (; !row.Eof(); row.Next()) {
                const int idUnita = idUnitaCol.Int();
                double value = millesimi.Double();
                if (related && total != 0) value = 1000 / total * value;
                const double rounded = RoundAmount(value, decimals);
                sum += rounded;
                const double difference = rounded - value;
                if (difference > largest) {
                    largest = difference;
                    largestUnit = idUnita;
                }
                if (difference < smallest) {
                    smallest = difference;
                    smallestUnit = idUnita;
                }
                if (related) millesimi.Set(rounded);
                result.values[idUnita] = Plain(rounded);
            }
        }
        total = sum;

        // Judged on the total at the table's decimals, so summing noise never forces a correction;
        // a table without rows has nobody to take one.
        const double roundedTotal = RoundAmount(total, decimals);
        if (forced && largestUnit >= 0 && roundedTotal != 1000) {
            const int chosen = roundedTotal > 1000 ? largestUnit : smallestUnit;
            Archive->SqlExecute(clsString("update Millesimi set Millesimi=Millesimi+") +
                                Plain(RoundAmount(1000 - roundedTotal, decimals)) + " where idTabella=" +
                                idTabella + " and idUnita=" + chosen);
            total = 1000;
        }
        Archive->SqlExecute(clsString("update Tabelle set TotMillesimi=") + Plain(total) +
                            " where idTabella=" + idTabella);
        computed.push_back(std::move(result));
    }
    Archive->PopVariables();
}
