// The calculation object: unit recalculation, rounding, the group tree, unit parameters and the
// failures collected along one recalculation.
#include "clsFunzioni.h"

#include "Baseutils.h"
#include "clsArchivio.h"
#include "clsCurrency.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

using quilbase::clsString;

namespace {

// The text forms of the infinities and of NaN.
bool IsNonFinite(const clsString& text)
{
    // One leading minus is skipped and the rest has to match whole and in lower case, so "-inf"
    // counts and "info" does not.
    const char* p = text.c_str();
    if (*p == '-') ++p;
    return std::strcmp(p, "inf") == 0 || std::strcmp(p, "nan") == 0;
}

} // namespace

// Adds about a half and truncates toward zero. The positive half is slightly larger, so a value
// stored just under a tie still goes up: 1.005 at 2 decimals scales to about 100.49999999999999,
// becomes 101.00000000001 and gives 1.01. The negative one is slightly smaller, so an exact tie
// goes toward zero: at 0 decimals 2.5 gives 3 and -2.5 gives -2. The scaled value has to fit in 64
// bits.
double clsFunzioni::RoundQuantity(double value, int decimals)
{
    const long double power = static_cast<long double>(quilbase::Baseutils::Pow10(decimals));
    long double scaled = static_cast<long double>(value) * power;
    scaled += value >= 0 ? 0.50000000001L : -0.499999999999L;
    return static_cast<double>(static_cast<long double>(static_cast<int64_t>(scaled)) / power);
}

double clsFunzioni::RoundMillesimi(double value, int decimals)
{
    return quilbase::clsCurrency(value, decimals).ToDouble();
}

// Solves one formula and returns its number. A failure is added to failures_ and counts as 0, so
// the recalculation goes on and FailuresText can report it afterwards. The place callback is
// called only on failure, so a formula that works does not pay for building the descriptive texts.
double clsFunzioni::Evaluate(const clsString& written, const std::function<FormulaFailure()>& place)
{
    std::string_view text(written.c_str(), static_cast<size_t>(written.Length()));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // The engine reads the trimmed text, so its stop position below is applied to this string and
    // not to the written one. The failure record keeps the formula as written.
    const clsString formula(std::string(text).c_str());
    const auto fail = [&](std::string message) {
        FormulaFailure failure = place();
        failure.formula = Std(written);
        failure.message = std::move(message);
        failures_.push_back(std::move(failure));
        return 0.0;
    };
    clsString result;
    if (Archive->Solve(formula, result, false) != 0) {
        clsString message;
        Archive->GetError(message);
        return fail(Std(message));
    }
    // Other callers take such answers as they come; a quantity must not come from part of its
    // formula or from no number at all.
    if (const int stop = Archive->ReadingStop(); stop >= 0) return fail("Testo dopo il valore: " + Std(formula.Mid(stop)));
    if (IsNonFinite(result)) return fail("Risultato non finito: " + Std(result));
    return result.ToDouble(0);
}

// Builds the report from failures_ in the order they were recorded, then adds the warnings. Each
// failure looks ahead for later ones like it. Eleven alike become one line naming the first five,
// while ten alike keep a line each.
std::string clsFunzioni::FailuresText() const
{
    // More failures than this of one formula in one group make one line.
    constexpr size_t kGrouped = 10, kNamed = 5;
    const auto sameFormula = [](const FormulaFailure& a, const FormulaFailure& b) {
        // A failure without a group matches nothing, not even itself, which is why the search
        // below admits j == i separately. Formula and message both have to agree, so one line can
        // quote them for all its items.
        return !a.group.empty() && a.group == b.group && a.field == b.field && a.formula == b.formula &&
               a.message == b.message;
    };
    std::string text;
    if (!failures_.empty()) text = "Formule non calcolate (valgono 0):";
    std::vector<bool> told(failures_.size(), false);
    for (size_t i = 0; i < failures_.size(); ++i) {
        if (told[i]) continue;
        const FormulaFailure& f = failures_[i];
        std::vector<size_t> same;
        for (size_t j = i; j < failures_.size(); ++j)
            if (!told[j] && (j == i || sameFormula(f, failures_[j]))) same.push_back(j);
        if (same.size() > kGrouped) {
            text += "\n" + f.group + (f.field.empty() ? "" : ", " + f.field) + ", " + std::to_string(same.size()) + " " +
                    f.noun + " (";
            // Runs only when more than kGrouped failures are alike, so kNamed has to stay at or
            // below that limit for same[n] to exist.
            for (size_t n = 0; n < kNamed; ++n) text += (n ? ", " : "") + failures_[same[n]].item;
            text += ", ...): " + f.formula + " (" + f.message + ")";
            for (const size_t j : same) told[j] = true;
        } else {
            // Only this failure is marked. Those like it come up later in the outer loop, each
            // finding a smaller set, and so get their own lines.
            text += "\n" + f.where + ": " + f.formula + " (" + f.message + ")";
            told[i] = true;
        }
        // Formulas keep the point the engine reads; the surveyor writes numbers with a comma.
        if (f.formula.find(',') != std::string::npos)
            text += "\n    Nel campo \"" + (f.field.empty() ? std::string("Formula") : f.field) +
                    "\" i decimali si scrivono con il punto, non con la virgola.";
    }
    // A blank line keeps the warnings apart from the list of formulas above them.
    if (!text.empty() && !warnings_.empty()) text += "\n";
    for (const std::string& warning : warnings_) text += (text.empty() ? "" : "\n") + warning;
    return text;
}

// Every room through one cursor, each unit's rooms in the order "select * from Porzioni where
// idUnita=<unit> order by Ordine,idPorzione" gives them.
struct clsFunzioni::UnitPortions {
    explicit UnitPortions(TOrtanisArchive* archive)
        : cursor(archive, "select * from Porzioni"),
          idPorzione(archive, cursor, "idPorzione"), nome(archive, cursor, "Nome"), supForm(archive, cursor, "SupForm"),
          radForm(archive, cursor, "RadForm"), trmForm(archive, cursor, "TrmForm"), altForm(archive, cursor, "AltForm"),
          finForm(archive, cursor, "FinForm"), supCalc(archive, cursor, "SupCalc"), volCalc(archive, cursor, "VolCalc"),
          radCalc(archive, cursor, "RadCalc"), trmCalc(archive, cursor, "TrmCalc"), finCalc(archive, cursor, "FinCalc"),
          altCalc(archive, cursor, "AltCalc"), k(archive, cursor, "K"), supRagg(archive, cursor, "SupRagg"),
          volRagg(archive, cursor, "VolRagg"), radRagg(archive, cursor, "RadRagg"), trmRagg(archive, cursor, "TrmRagg")
    {
        // When the select does not open, rows_ stays empty and Slots returns no rooms for any
        // unit.
        if (cursor.handle < 0) return;
        const Column unit(archive, cursor, "idUnita"), ordine(archive, cursor, "Ordine");
        const int count = archive->SqlGetRowCount(cursor.handle);
        rows_.reserve(static_cast<size_t>(std::max(count, 0)));
        for (int slot = 0; slot < count; ++slot) {
            archive->SqlSetCurrentRow(cursor.handle, slot);
            // The slot is the row's position in the cursor. ComputeUnits goes back to the row
            // through it, so the sort reorders only this index and not the cursor.
            rows_.push_back({unit.Int(), ordine.Int(), idPorzione.Int(), slot});
        }
        // Sorted as the unit's select sorts its rows, stably in table order.
        std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
            if (a.idUnita != b.idUnita) return a.idUnita < b.idUnita;
            if (a.ordine != b.ordine) return a.ordine < b.ordine;
            if (a.idPorzione != b.idPorzione) return a.idPorzione < b.idPorzione;
            // std::sort does not keep equal elements in order; comparing the slot last does that.
            return a.slot < b.slot;
        });
    }

    // The slots of the unit's rows in its select's order.
    std::vector<int> Slots(int idUnita) const
    {
        // The binary search relies on idUnita being the first sort key. With rows for units 3, 3
        // and 5, unit 3 gets the first two slots and unit 4 gets none.
        const auto first = std::lower_bound(rows_.begin(), rows_.end(), idUnita,
                                            [](const Row& row, int unit) { return row.idUnita < unit; });
        std::vector<int> found;
        for (auto row = first; row != rows_.end() && row->idUnita == idUnita; ++row) found.push_back(row->slot);
        return found;
    }

    // Has to stay declared before the columns: members are initialized in declaration order, and
    // each Column is built from this cursor.
    Cursor cursor;
    const Column idPorzione, nome, supForm, radForm, trmForm, altForm, finForm;
    const Column supCalc, volCalc, radCalc, trmCalc, finCalc, altCalc, k;
    const Column supRagg, volRagg, radRagg, trmRagg;

private:
    struct Row {
        int idUnita, ordine, idPorzione, slot;
    };
    std::vector<Row> rows_;
};

// Takes count ids from the engine without using them, so later ids come out as if that many
// objects had been made. If the first id drawn is 10 and count is 3, the counter is raised to 12.
void clsFunzioni::DrawIds(int count)
{
    ortanis::clsArchivio* engine = Archive->Engine();
    if (!engine || count <= 0) return;
    engine->RaiseObjectId(engine->NewObjectId() + static_cast<uint32_t>(count - 1));
}

// The failures are cleared first, so FailuresText speaks of the latest run only. Without full, the
// units are not recomputed and only ComputeTables runs; when the units fail, the tables are not
// computed.
bool clsFunzioni::Recalculate(int idCondominio, bool full)
{
    ClearFailures();
    if (full && !ComputeUnits(idCondominio)) return false;
    ComputeTables(idCondominio);
    return true;
}

// Works upward: each room's formulas give its quantities, rooms add up to units, units to the
// building, and units again to each group with its sub-groups. Calc columns hold values before
// coefficients, Ragg a room's values after its own coefficients and a unit's sum of those, and
// Virt the unit's sum after the unit's coefficients. A false return stops midway, with the rows
// handled so far already set.
bool clsFunzioni::ComputeUnits(int idCondominio)
{
    double totSup = 0, totVol = 0, totRad = 0, totTrm = 0;
    // Read when the first portion asks for them, as its own select and joins would run.
    CoefficientRowsPtr coefficients;
    // Kept apart from the pointer because null is a valid answer: it means there are no
    // coefficients and must not cause another read for each row.
    bool read = false;
    // Without the tables the per-row joins would fail, leaving every quantity unweighted.
    const auto apply = [&](bool unit, int id, double& surface, double& volume, double& radiant, double& thermal,
                           const std::function<std::string()>& owner) {
        if (!read) {
            read = true;
            try {
                coefficients = ReadCoefficientRows(clsString());
            } catch (...) {
                // The exception ends here as a shown error and a false return, which ComputeUnits
                // passes up to Recalculate.
                ShowEngineError();
                return false;
            }
        }
        // With no coefficients this succeeds and leaves the four quantities as they were;
        // otherwise they are changed in place through the references.
        return !coefficients || ApplyCoefficients(*coefficients, unit, id, surface, volume, radiant, thermal, owner);
    };
    {
        // This block ends the life of the unit and room cursors before the totals are written and
        // the tables are read again below.
        Cursor unit(Archive, clsString("select * from Unita where idCondominio=") + idCondominio +
                                 " order by Ordine,idUnita");
        std::unique_ptr<UnitPortions> portions;
        // Columns are bound by name once, before the loop, and then read or set whichever row the
        // cursor stands on.
        const auto unitColumn = [&](const char* name) { return Column(Archive, unit, name); };
        const Column idUnitaCol = unitColumn("idUnita"), interno = unitColumn("Interno"),
                     unitSupCalc = unitColumn("SupCalc"), unitVolCalc = unitColumn("VolCalc"),
                     unitSupRagg = unitColumn("SupRagg"), unitVolRagg = unitColumn("VolRagg"),
                     unitRadRagg = unitColumn("RadRagg"), unitTrmRagg = unitColumn("TrmRagg"),
                     unitSupVirt = unitColumn("SupVirt"), unitVolVirt = unitColumn("VolVirt"),
                     unitRadVirt = unitColumn("RadVirt"), unitTrmVirt = unitColumn("TrmVirt");
        for (; !unit.Eof(); unit.Next()) {
            const int idUnita = idUnitaCol.Int();
            // Has to come before the rooms, since their formulas are solved with this unit's
            // values as variables.
            Archive->SqlAddVariables(unit.handle, "UNITA");
            double supCalc = 0, volCalc = 0, supRagg = 0, volRagg = 0, radRagg = 0, trmRagg = 0;
            {
                // The unit's own select of its rooms is one id drawn; the first unit's draws it
                // opening the cursor of all rooms.
                if (portions) DrawIds(1);
                else portions = std::make_unique<UnitPortions>(Archive);
                const Cursor& portion = portions->cursor;
                const Column &idPorzioneCol = portions->idPorzione, &nome = portions->nome,
                             &supFormCol = portions->supForm, &radFormCol = portions->radForm,
                             &trmFormCol = portions->trmForm, &altFormCol = portions->altForm,
                             &finFormCol = portions->finForm, &supCalcCol = portions->supCalc,
                             &volCalcCol = portions->volCalc, &radCalcCol = portions->radCalc,
                             &trmCalcCol = portions->trmCalc, &finCalcCol = portions->finCalc,
                             &altCalcCol = portions->altCalc, &kCol = portions->k, &supRaggCol = portions->supRagg,
                             &volRaggCol = portions->volRagg, &radRaggCol = portions->radRagg,
                             &trmRaggCol = portions->trmRagg;
                // A unit without rooms gets an empty list, and its sums stay 0.
                const std::vector<int> rooms = portions->Slots(idUnita);
                for (size_t place = 0; place < rooms.size(); ++place) {
                    // The columns and the PORZIONE variables both follow the current row, so the
                    // cursor has to be placed before either is used.
                    Archive->SqlSetCurrentRow(portion.handle, rooms[place]);
                    const int idPorzione = idPorzioneCol.Int();
                    Archive->SqlAddVariables(portion.handle, "PORZIONE");
                    // Its place among the unit's rooms, as the unit's own cursor numbered it.
                    Archive->AddVariable2("PORZIONE.$ROW_INDEX", clsString().SetInt(static_cast<int>(place)));
                    // The room and its unit by the names the windows show.
                    const auto named = [&] {
                        // \xE0 is the accented a in the single-byte Latin-1 set; the space after
                        // it ends the hex escape.
                        return "'" + Std(nome.Text()) + "' dell'unit\xE0 '" + Std(interno.Text()) + "'";
                    };
                    const auto owner = [&] { return "della porzione " + named(); };
                    const auto where = [&](const char* field) {
                        // The field is captured by value because the returned function outlives
                        // this call; the other captures live as long as the loop body. Evaluate
                        // fills in the two empty members, formula and message.
                        return [&, field] {
                            return FormulaFailure{"Porzione " + named() + ", " + field, {}, {}, field, "Porzioni",
                                                  named(), "porzioni"};
                        };
                    };
                    const clsString supForm = supFormCol.Text();
                    const clsString radForm = radFormCol.Text();
                    const clsString trmForm = trmFormCol.Text();
                    const clsString altForm = altFormCol.Text();
                    const clsString finForm = finFormCol.Text();
                    // Named by the captions the room's form shows.
                    const double height = Evaluate(altForm, where("Altezza media"));
                    // The formulas are solved in the order in which their failures will be listed.
                    // A failed one counts as 0, so a failed height also makes the volume 0.
                    double surface = Evaluate(supForm, where("Superficie reale"));
                    double radiant = Evaluate(radForm, where("Superficie radiante"));
                    double thermal = Evaluate(trmForm, where("Kw potenza termica"));
                    const double window = Evaluate(finForm, where("Superficie finestrata"));
                    double volume = surface * height;
                    // Surface per unit of window: 20 of surface with 2.5 of window gives 8. A room
                    // without windows gets 0 instead of a division by zero.
                    const double k = window != 0 ? surface / window : 0;
                    // The Calc columns are set before apply, which overwrites these same variables
                    // with the weighted values.
                    supCalcCol.Set(surface);
                    volCalcCol.Set(volume);
                    radCalcCol.Set(radiant);
                    trmCalcCol.Set(thermal);
                    finCalcCol.Set(window);
                    altCalcCol.Set(height);
                    kCol.Set(k);
                    // The unit's Calc sums take the raw values, before coefficients and rounding.
                    supCalc += surface;
                    volCalc += volume;
                    if (!apply(false, idPorzione, surface, volume, radiant, thermal, owner)) return false;
                    // Rounded room by room before adding, so a unit's Ragg total is the sum of its
                    // rooms' stored figures. Two rooms of 10.004 with no weighting add up to 20.00
                    // here, while the Calc sum, rounded once at the end, gives 20.01.
                    surface = RoundQuantity(surface, 2);
                    volume = RoundQuantity(volume, 3);
                    radiant = RoundQuantity(radiant, 2);
                    thermal = RoundQuantity(thermal, 2);
                    supRaggCol.Set(surface);
                    volRaggCol.Set(volume);
                    radRaggCol.Set(radiant);
                    trmRaggCol.Set(thermal);
                    supRagg += surface;
                    volRagg += volume;
                    radRagg += radiant;
                    trmRagg += thermal;
                }
            }
            // Only surface and volume have a Calc total on the unit; the radiant and thermal ones
            // are kept on the room alone.
            unitSupCalc.Set(RoundQuantity(supCalc, 2));
            unitVolCalc.Set(RoundQuantity(volCalc, 3));
            // The Ragg sums have to be stored before the next apply, which turns the same
            // variables into the Virt values.
            unitSupRagg.Set(supRagg);
            unitVolRagg.Set(volRagg);
            unitRadRagg.Set(radRagg);
            unitTrmRagg.Set(trmRagg);
            if (!apply(true, idUnita, supRagg, volRagg, radRagg, trmRagg,
                       [&] { return "dell'unit\xE0 '" + Std(interno.Text()) + "'"; }))
                return false;
            // Stored as the coefficients leave them, with no further rounding; the building's
            // totals below add these same values.
            unitSupVirt.Set(supRagg);
            unitVolVirt.Set(volRagg);
            unitRadVirt.Set(radRagg);
            unitTrmVirt.Set(trmRagg);
            totSup += supRagg;
            totVol += volRagg;
            totRad += radRagg;
            totTrm += trmRagg;
        }
    }
    // Runs even when the building has no units, which sets its totals to 0.
    Archive->SqlExecute(clsString("update Condomini set SupVirt=") + Plain(totSup) + ",VolVirt=" + Plain(totVol) +
                        ",RadVirt=" + Plain(totRad) + ",TrmVirt=" + Plain(totTrm) +
                        " where idCondominio=" + idCondominio);

    // What "select * from UnitaGruppo left join Unita on UnitaGruppo.idUnita=Unita.idUnita where
    // UnitaGruppo.idGruppo=<tree>" gives each group, read once for all of them: the memberships in
    // table order, and each unit's totals as the first Unita row of its key holds them.
    struct Totals {
        double sup = 0, vol = 0, rad = 0, trm = 0;
    };
    // Both lists cover all buildings, since neither select filters on one; the group tree picks
    // what is needed. They are read after the unit loop because the Virt values they take are set
    // there.
    std::vector<std::pair<int, int>> memberships;
    std::unordered_map<int, Totals> totals;
    {
        Cursor member(Archive, "select * from UnitaGruppo");
        const Column idGruppo(Archive, member, "idGruppo"), idUnita(Archive, member, "idUnita");
        for (; !member.Eof(); member.Next()) memberships.emplace_back(idGruppo.Int(), idUnita.Int());
        Cursor unit(Archive, "select * from Unita");
        const Column key(Archive, unit, "idUnita"), supVirt(Archive, unit, "SupVirt"), volVirt(Archive, unit, "VolVirt"),
            radVirt(Archive, unit, "RadVirt"), trmVirt(Archive, unit, "TrmVirt");
        for (; !unit.Eof(); unit.Next())
            totals.try_emplace(key.Int(), Totals{supVirt.Double(), volVirt.Double(), radVirt.Double(), trmVirt.Double()});
    }
    Cursor group(Archive, clsString("select * from Gruppi where idCondominio=") + idCondominio);
    for (; !group.Eof(); group.Next()) {
        // Id 0 is passed over here and among the children in AppendGroupTree, so it never gets
        // totals or a place in a tree.
        const int idGruppo = group.Int("idGruppo");
        if (idGruppo == 0) continue;
        // Holds the group itself as well as its descendants, so units attached directly to the
        // group count too.
        const std::vector<int> tree = GroupTree(idGruppo);
        // The join pairs the memberships ordered by unit, as they stand among equals.
        std::vector<int> members;
        for (const auto& [inGroup, unit] : memberships)
            if (std::find(tree.begin(), tree.end(), inGroup) != tree.end()) members.push_back(unit);
        // Sorting also fixes the order of the additions, on which the last digits of a
        // floating-point sum depend.
        std::stable_sort(members.begin(), members.end());
        double sup = 0, vol = 0, rad = 0, trm = 0;
        // A unit in two groups of the sub-tree still counts once; a membership without its unit
        // joins empty fields, counted once as unit 0.
        std::unordered_set<int> counted;
        for (const int unit : members) {
            const auto found = totals.find(unit);
            const Totals t = found == totals.end() ? Totals{} : found->second;
            // If group 1 contains group 2 and unit 7 belongs to both, members holds 7 twice; the
            // second insert fails and its totals are not added again.
            if (!counted.insert(found == totals.end() ? 0 : unit).second) continue;
            sup += t.sup;
            vol += t.vol;
            rad += t.rad;
            trm += t.trm;
        }
        // A group without members gets zeros, so totals from an earlier run do not stay behind.
        group.Set("SupVirt", sup);
        group.Set("VolVirt", vol);
        group.Set("RadVirt", rad);
        group.Set("TrmVirt", trm);
    }
    return true;
}

// The ids collected to guard against cycles are the answer here, with the starting group first;
// the text list is built and dropped.
std::vector<int> clsFunzioni::GroupTree(int idGruppo)
{
    clsString list;
    std::vector<int> visited{idGruppo};
    AppendGroupTree(idGruppo, list, visited);
    return visited;
}

// Gives the tree as text separated by semicolons. If group 1 holds 2 and 3, and 2 holds 4, the
// result is "1;2;4;3" with includeSelf and "2;4;3" without.
clsString clsFunzioni::GetGroupTree(int idGruppo, bool includeSelf)
{
    clsString list;
    if (includeSelf) list += clsString().SetInt(idGruppo);
    // The starting group counts as visited even when it is left out of the text, so a cycle
    // leading back to it does not add it.
    std::vector<int> visited{idGruppo};
    AppendGroupTree(idGruppo, list, visited);
    return list;
}

// Depth first in query order; a group already listed is never descended into again, so a cycle
// ends instead of recursing forever.
void clsFunzioni::AppendGroupTree(int idGruppo, clsString& list, std::vector<int>& visited)
{
    // The children are read in full and the cursor's scope ends before any recursion, so a deep
    // tree does not hold one open cursor per level.
    std::vector<int> children;
    {
        Cursor sub(Archive, clsString("select * from Gruppi where idBase=") + idGruppo);
        for (; !sub.Eof(); sub.Next()) children.push_back(sub.Int("idGruppo"));
    }
    for (const int child : children) {
        // visited is shared by the whole recursion, so a group reachable by two paths is listed
        // once, where it is met first.
        if (child == 0 || std::find(visited.begin(), visited.end(), child) != visited.end()) continue;
        visited.push_back(child);
        // The separator depends on the list and not on the loop position, so the text never starts
        // with ";" when the starting group is left out.
        if (!list.IsEmpty()) list += ";";
        list += clsString().SetInt(child);
        AppendGroupTree(child, list, visited);
    }
}

void clsFunzioni::SetUnitParameters(int idUnita)
{
    // Turns the unit's stored parameters into engine variables named by their codes. The left join
    // also returns rows whose parameter no longer has a definition; their code is empty, and they
    // are skipped below.
    Cursor value(Archive, clsString("select * from ParametriUnita left join Parametri on "
                                    "ParametriUnita.idParametro=Parametri.idParametro where ParametriUnita.idUnita=") +
                              idUnita);
    for (; !value.Eof(); value.Next()) {
        const clsString code = value.Text("Parametri.Codice");
        if (!code.IsEmpty()) Archive->AddVariable2(code, Plain(value.Double("ParametriUnita.Valore")));
    }
}
