// Coefficients: the missing Ragguaglio rows and the weighting of one unit's or portion's quantities.
#include "Utilitiescomuni.h"
#include "clsFunzioni.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

using quilbase::clsString;

void clsFunzioni::CreateMissingCoefficients(int idCondominio, bool units, bool all, int id)
{
    const char* keyField = units ? "idUnita" : "idPorzione";
    const char* table = units ? "Unita" : "Porzioni";
    // Thermal power (ambits 6 and 7) never gets a row of its own.
    const char* ambits = units ? "1;3;5" : "0;2;4";
    Cursor coefficient(Archive, clsString("select * from Coefficienti where Ambito=") + ambits +
                                    " and idCondominio=" + idCondominio + " order by Ordine,Ambito,Nome");
    for (; !coefficient.Eof(); coefficient.Next()) {
        const int idCoefficiente = coefficient.Int("idCoefficiente");
        if (idCoefficiente == 0) continue;
        clsString sql = clsString("select * from ") + table + " where idCondominio=" + idCondominio;
        if (!all) sql += clsString(" and ") + keyField + "=" + id;
        Cursor row(Archive, sql);
        for (; !row.Eof(); row.Next()) {
            const int rowId = row.Int(keyField);
            if (rowId == 0) continue;
            const int present = Archive->QueryInt(clsString("select idRagguaglio from Ragguaglio where idCoefficiente=") +
                                                      idCoefficiente + " and " + keyField + "=" + rowId,
                                                  0, false);
            if (present != 0) continue;
            Archive->SqlExecute(clsString("insert into Ragguaglio(idCoefficiente,idCondominio,") + keyField +
                                ",Formula,Ordine) values(" + idCoefficiente + "," + idCondominio + "," + rowId +
                                ",'1'," + coefficient.Int("Ordine") + ")");
        }
    }
}

namespace {

// One row of the joined coefficient cursor: a Ragguaglio row with one match of each join. The
// texts are the read rows' own.
struct JoinedRow {
    int slot;
    int idRagguaglio, ordine, idCoefficiente, idValore;
    int ambito;
    double listed;
    const clsString* formula;
    const clsString* name;
    bool valueMissing = false; // idValore names no list value
};

// The rows of one table's integer column by key, in table order, as a merge join pairs them.
template <typename T>
using ByKey = std::unordered_map<int, std::vector<T>>;

// Whether text is [-]digits[.digits]: a literal every statement reads as the same number.
bool IsDecimal(const clsString& text)
{
    int i = text[0] == '-' ? 1 : 0;
    const int first = i;
    while (text[i] >= '0' && text[i] <= '9') ++i;
    if (i == first) return false;
    if (text[i] == '.') {
        const int point = ++i;
        while (text[i] >= '0' && text[i] <= '9') ++i;
        if (i == point) return false;
    }
    return i == text.Length();
}

} // namespace

class clsFunzioni::CoefficientRows {
public:
    CoefficientRows(TOrtanisArchive* archive, const clsString& where)
        : archive_(archive), rows_(archive, clsString("select * from Ragguaglio") + where), wholeTable_(where.IsEmpty())
    {
    }

    bool Read()
    {
        if (rows_.handle < 0) return false;
        // Both read as the joins read them, ordered by their key.
        {
            Cursor coefficient(archive_, "select * from Coefficienti");
            if (coefficient.handle < 0) return false;
            archive_->SqlSort(coefficient.handle, "idCoefficiente");
            const int id = Column(coefficient, "idCoefficiente"), ambito = Column(coefficient, "Ambito"),
                      nome = Column(coefficient, "Nome");
            for (; !coefficient.Eof(); coefficient.Next())
                coefficients_[Int(coefficient, id)].push_back(
                    {Int(coefficient, ambito), archive_->SqlGetTextFieldByColumn(coefficient.handle, nome, -1)});
        }
        {
            Cursor value(archive_, "select * from ValoriCoefficienti");
            if (value.handle < 0) return false;
            archive_->SqlSort(value.handle, "idValoreCoefficiente");
            const int id = Column(value, "idValoreCoefficiente"), listed = Column(value, "Valore");
            for (; !value.Eof(); value.Next())
                listed_[Int(value, id)].push_back(archive_->SqlGetDoubleFieldByColumn(value.handle, listed, -1));
        }
        idRagguaglio_ = Column(rows_, "idRagguaglio");
        idCoefficiente_ = Column(rows_, "idCoefficiente");
        idValore_ = Column(rows_, "idValoreCoefficiente");
        formula_ = Column(rows_, "Formula");
        valore_ = Column(rows_, "Valore");
        ordine_ = Column(rows_, "Ordine");
        const int idPorzione = Column(rows_, "idPorzione"), idUnita = Column(rows_, "idUnita");
        const int count = std::max(archive_->SqlGetRowCount(rows_.handle), 0);
        fields_.reserve(static_cast<size_t>(count));
        std::vector<std::pair<int, int>> keys;
        keys.reserve(static_cast<size_t>(count));
        for (int side = 0; side < 2; ++side) slots_[side].reserve(static_cast<size_t>(count));
        for (int slot = 0; slot < count; ++slot) {
            archive_->SqlSetCurrentRow(rows_.handle, slot);
            slots_[0].emplace_back(Int(rows_, idPorzione), slot);
            slots_[1].emplace_back(Int(rows_, idUnita), slot);
            const int key = Int(rows_, idRagguaglio_);
            keys.emplace_back(key, slot);
            fields_.push_back({key, Int(rows_, ordine_), Int(rows_, idCoefficiente_), Int(rows_, idValore_),
                               archive_->SqlGetTextFieldByColumn(rows_.handle, formula_, -1), true});
        }
        for (int side = 0; side < 2; ++side) std::sort(slots_[side].begin(), slots_[side].end());
        // Keys made one after the other come in order, each its own.
        const auto notRising = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first >= b.first; };
        if (std::adjacent_find(keys.begin(), keys.end(), notRising) == keys.end()) return true;
        std::sort(keys.begin(), keys.end());
        for (size_t i = 1; i < keys.size(); ++i)
            if (keys[i].first == keys[i - 1].first)
                fields_[static_cast<size_t>(keys[i].second)].uniqueKey =
                    fields_[static_cast<size_t>(keys[i - 1].second)].uniqueKey = false;
        return true;
    }

    // The rows of a unit or portion as its select, joins and sort would give them: ordered by
    // Ordine and idRagguaglio, then by idValoreCoefficiente and idCoefficiente (the joins' sorts),
    // then as selected and paired, all sorts being stable.
    std::vector<JoinedRow> Joined(bool unit, int id)
    {
        std::vector<JoinedRow> joined;
        const std::vector<std::pair<int, int>>& byKey = slots_[unit ? 1 : 0];
        static const std::vector<Coefficient> noCoefficient{{0, clsString()}};
        static const std::vector<double> noValue{0.0};
        for (auto at = std::lower_bound(byKey.begin(), byKey.end(), std::pair<int, int>(id, INT_MIN));
             at != byKey.end() && at->first == id; ++at) {
            const int slot = at->second;
            const RowFields& read = fields_[static_cast<size_t>(slot)];
            JoinedRow row{slot, read.idRagguaglio, read.ordine, read.idCoefficiente, read.idValore, 0, 0.0,
                          &read.formula, nullptr, false};
            // A left join keeps a row without a match, its fields empty.
            const auto coefficients = coefficients_.find(row.idCoefficiente);
            const auto values = listed_.find(row.idValore);
            row.valueMissing = values == listed_.end();
            for (const Coefficient& coefficient :
                 coefficients == coefficients_.end() ? noCoefficient : coefficients->second) {
                row.ambito = coefficient.ambito;
                row.name = &coefficient.name;
                for (const double listed : values == listed_.end() ? noValue : values->second) {
                    row.listed = listed;
                    joined.push_back(row);
                }
            }
        }
        std::stable_sort(joined.begin(), joined.end(), [](const JoinedRow& a, const JoinedRow& b) {
            if (a.ordine != b.ordine) return a.ordine < b.ordine;
            if (a.idRagguaglio != b.idRagguaglio) return a.idRagguaglio < b.idRagguaglio;
            if (a.idValore != b.idValore) return a.idValore < b.idValore;
            return a.idCoefficiente < b.idCoefficiente;
        });
        return joined;
    }

    // What "update Ragguaglio set Valore=<factor>" does to the row, the factor written as its
    // plain text. The statement stores the same number for the same literal, so once one has run
    // for a value, a row whose key no other row shares takes that number directly; the same
    // factor always makes the same text.
    void StoreValue(const JoinedRow& row, double factor)
    {
        const bool unique = wholeTable_ && fields_[static_cast<size_t>(row.slot)].uniqueKey;
        uint64_t bits = 0;
        std::memcpy(&bits, &factor, sizeof bits);
        if (unique) {
            const auto known = byFactor_.find(bits);
            if (known != byFactor_.end()) return SetValue(row.slot, known->second);
        }
        const clsString text = clsString().SetDouble(factor);
        const bool direct = unique && IsDecimal(text);
        std::string key;
        if (direct) {
            key.assign(text.c_str(), static_cast<size_t>(text.Length()));
            const auto known = stored_.find(key);
            if (known != stored_.end()) {
                byFactor_.emplace(bits, known->second);
                return SetValue(row.slot, known->second);
            }
        }
        const int done = archive_->SqlExecute(clsString("update Ragguaglio set Valore=") + text +
                                              " where idRagguaglio=" + row.idRagguaglio);
        if (!direct || done != 1) return;
        archive_->SqlSetCurrentRow(rows_.handle, row.slot);
        const double stored = archive_->SqlGetDoubleFieldByColumn(rows_.handle, valore_, -1);
        stored_.emplace(std::move(key), stored);
        byFactor_.emplace(bits, stored);
    }

private:
    void SetValue(int slot, double value)
    {
        archive_->SqlSetCurrentRow(rows_.handle, slot);
        archive_->SqlSetDoubleFieldByColumn(rows_.handle, valore_, value, -1);
    }
    int Column(const Cursor& cursor, const char* name) const { return archive_->SqlGetFieldColumn(cursor.handle, name); }
    int Int(const Cursor& cursor, int column) const { return archive_->SqlGetIntFieldByColumn(cursor.handle, column, -1); }

    TOrtanisArchive* archive_;
    Cursor rows_;
    const bool wholeTable_;
    int idRagguaglio_ = -1, idCoefficiente_ = -1, idValore_ = -1, formula_ = -1, valore_ = -1, ordine_ = -1;
    // The rows as (idPorzione, slot) ([0]) and (idUnita, slot) ([1]), in that order.
    std::vector<std::pair<int, int>> slots_[2];
    // The fields of each slot the walk reads, read once.
    struct RowFields {
        int idRagguaglio, ordine, idCoefficiente, idValore;
        clsString formula;
        bool uniqueKey; // no other row has its idRagguaglio
    };
    std::vector<RowFields> fields_;
    struct Coefficient {
        int ambito;
        clsString name;
    };
    ByKey<Coefficient> coefficients_;
    ByKey<double> listed_;
    std::unordered_map<std::string, double> stored_;
    // The same numbers by the factor's bits, for a factor whose text is in stored_.
    std::unordered_map<uint64_t, double> byFactor_;
};

void clsFunzioni::ShowEngineError() { ShowInfoBox("Si è verificato un errore! Riprova o contatta l'assistenza.", ""); }

void clsFunzioni::CoefficientRowsDeleter::operator()(CoefficientRows* rows) const { delete rows; }

clsFunzioni::CoefficientRowsPtr clsFunzioni::ReadCoefficientRows(const clsString& where)
{
    CoefficientRowsPtr rows(new CoefficientRows(Archive, where));
    if (!rows->Read()) rows.reset();
    return rows;
}

bool clsFunzioni::ApplyCoefficients(bool unit, int id, double& surface, double& volume, double& radiant,
                                    double& thermal)
{
    CoefficientRowsPtr rows;
    try {
        rows = ReadCoefficientRows(clsString(unit ? " where idUnita=" : " where idPorzione=") + id);
    } catch (...) {
        ShowEngineError();
        return false;
    }
    if (!rows) return true;
    return ApplyCoefficients(*rows, unit, id, surface, volume, radiant, thermal, [&] { return OwnerName(unit, id); });
}

std::string clsFunzioni::OwnerName(bool unit, int id)
{
    const auto text = [this](const clsString& sql) { return Std(Archive->QueryStr(sql, clsString(), false)); };
    if (unit) return "dell'unit\xE0 '" + text(clsString("select Interno from Unita where idUnita=") + id) + "'";
    const int idUnita = Archive->QueryInt(clsString("select idUnita from Porzioni where idPorzione=") + id, 0, false);
    return "della porzione '" + text(clsString("select Nome from Porzioni where idPorzione=") + id) +
           "' dell'unit\xE0 '" + text(clsString("select Interno from Unita where idUnita=") + idUnita) + "'";
}

bool clsFunzioni::ApplyCoefficients(CoefficientRows& rows, bool unit, int id, double& surface, double& volume,
                                    double& radiant, double& thermal, const std::function<std::string()>& owner)
{
    try {
        const std::vector<JoinedRow> joined = rows.Joined(unit, id);
        for (size_t i = 0; (surface != 0 || volume != 0) && i < joined.size(); ++i) {
            const JoinedRow& row = joined[i];
            if (row.idRagguaglio == 0) continue;
            const auto place = [&] {
                const std::string named = owner();
                // The owner's name without its article: "'1'", "'Soggiorno' dell'unità '1'".
                const std::string article = unit ? "dell'unit\xE0 " : "della porzione ";
                const std::string item = named.rfind(article, 0) == 0 ? named.substr(article.size()) : named;
                return FormulaFailure{"Coefficiente '" + Std(*row.name) + "' " + named, {}, {}, "Formula",
                                      "Coefficiente '" + Std(*row.name) + "'", item, unit ? "unit\xE0" : "porzioni"};
            };
            double factor = Evaluate(*row.formula, place);
            if (row.idValore != 0 && row.valueMissing) {
                // The list value it names was deleted: it counts 0, and says so.
                FormulaFailure failure = place();
                failure.formula = Std(*row.formula);
                failure.message = "il valore scelto dalla lista non esiste pi\xF9";
                failures_.push_back(std::move(failure));
            }
            if (row.idValore != 0) {
                const double listed = row.listed;
                if (listed != factor) factor = listed;
            }
            rows.StoreValue(row, factor);
            switch (row.ambito - (unit ? 1 : 0)) {
            case 0: surface *= factor; break;
            case 2: volume *= factor; break;
            case 4: radiant *= factor; break;
            case 6: thermal *= factor; break;
            default: break;
            }
        }
        return true;
    } catch (...) {
        ShowEngineError();
        return false;
    }
}
