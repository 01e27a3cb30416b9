// clsFunzioni: the millesimal calculation of one condominium, the copies of a condominium and of
// its records, and the report modes' questions and captions. It reaches the data only through
// the archive component it is given and keeps nothing between calls but the formula failures and
// warnings of the current recalculation, which the caller shows in place of a plain "Ok". Their
// texts are Windows-1252 bytes, as the archive's own.
#pragma once

#include "OrtanisArchive.h"
#include "OrtanisCursor.h"
#include "clsCStrings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class clsDialogs;

class clsFunzioni {
public:
    using clsString = quilbase::clsString;
    using clsCInts = quilbase::clsCInts;

    // Not owned; set once by the main window.
    TOrtanisArchive* Archive = nullptr;
    // Not owned; the questions of the copy of coefficients and of the print type. Without it
    // they count as cancelled.
    clsDialogs* Dialogs = nullptr;

    // A formula the evaluator refused: where it was (by the names the windows show), its text and
    // the evaluator's message. The field is the caption its form shows; failures of one formula
    // in one group ("Tabella 'Acqua'") are told apart by their item (the unit, or the room),
    // counted in the plural noun when they are many.
    struct FormulaFailure {
        std::string where;
        std::string formula;
        std::string message;
        std::string field = {};
        std::string group = {};
        std::string item = {};
        std::string noun = {};
    };

    // Quantities of portions, units, the condominium and its groups. False when a coefficient
    // failed: the recalculation must stop there.
    bool ComputeUnits(int idCondominio);
    // The millesimi of every table and the parameters' sums.
    void ComputeTables(int idCondominio);
    // The full (units, then tables) or the quick (tables only) recalculation, failures collected
    // afresh; false when it stopped after a coefficient error.
    bool Recalculate(int idCondominio, bool full);

    void CreateMissingCoefficients(int idCondominio, bool units, bool all, int id);
    // Multiplies the four quantities in place by the row's coefficients; false after an error,
    // with the four values holding the factors applied before it.
    bool ApplyCoefficients(bool unit, int id, double& surface, double& volume, double& radiant, double& thermal);

    clsString GetGroupTree(int idGruppo, bool includeSelf);
    void SetUnitParameters(int idUnita);

    // ---- copies ----
    // A target of 0 keeps a copy in the condominium of its source. Keys come back, or the
    // negative result of the copy that failed. Old and new keys are filled in pairs.

    // The new condominium (whole or settings only) or, copying coefficients, the condominium
    // chosen for them; 0 or -1 when the user cancels.
    int Duplicate(int idCondominio, bool whole, bool copyCoefficients, const clsString& name);
    int DuplicateCoefficient(int id, int target, bool whole, clsCInts& oldValues, clsCInts& newValues);
    int DuplicateParameter(int id, int target);
    int DuplicatePerson(int id, int target);
    int DuplicateUnitGroupLink(int id, int target);
    int DuplicateGroupTree(int id, const clsString& name, int newParent, int target, clsCInts& oldKeys,
                           clsCInts& newKeys, bool withUnits);
    int DuplicateGroup(int id, int target, clsCInts& oldKeys, clsCInts& newKeys, bool withUnits);
    int DuplicateUnit(int id, int target, clsCInts& oldPortions, clsCInts& newPortions);
    int DuplicatePortion(int id, int target);
    int DuplicateTable(int id, int target, bool withMillesimi);
    int DuplicateDocument(int id, int target);
    // Moves the field of the condominium's rows from each old key to its new key.
    void UpdateField(const clsString& table, const clsString& field, const clsCInts& oldKeys, const clsCInts& newKeys,
                     int idCondominio);

    // ---- report modes ----
    // Kind 0 a report of units, 1 of portions; the report mode, 8 when nothing was chosen.
    int ChoosePrintType(int kind);
    // The unit, the two captions and the short name of a report mode 0 to 7; other modes
    // change nothing and give false.
    static bool GetQuantityCaptions(int mode, clsString& unit, clsString& weightedCaption, clsString& shortName,
                                    clsString& virtualCaption);

    const std::vector<FormulaFailure>& Failures() const { return failures_; }
    // What was computed otherwise than asked, one line each.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    void ClearFailures()
    {
        failures_.clear();
        warnings_.clear();
    }
    // One message listing the failures, then the warnings, or empty when there were none.
    std::string FailuresText() const;

    // Halves upward for both signs, judged in extended precision with a small excess.
    static double RoundQuantity(double value, int decimals);
    // Halves away from zero at the table's decimals (below 0 counts as 2, above 18 as 18).
    static double RoundMillesimi(double value, int decimals);

private:
    using Cursor = clsOrtanisCursor;
    // A cursor's column looked up by name once, for a loop that reads or writes it on every row.
    class Column {
    public:
        Column(TOrtanisArchive* archive, const clsOrtanisCursor& cursor, const char* name)
            : archive_(archive), handle_(cursor.handle), column_(archive->SqlGetFieldColumn(cursor.handle, name))
        {
        }
        int Int() const { return archive_->SqlGetIntFieldByColumn(handle_, column_, -1); }
        double Double() const { return archive_->SqlGetDoubleFieldByColumn(handle_, column_, -1); }
        clsString Text() const { return archive_->SqlGetTextFieldByColumn(handle_, column_, -1); }
        // As setting by name, an unknown name changes nothing.
        void Set(double value) const
        {
            if (column_ >= 0) archive_->SqlSetDoubleFieldByColumn(handle_, column_, value, -1);
        }

    private:
        TOrtanisArchive* archive_;
        int handle_;
        int column_;
    };

    struct UnitPortions;
    // Every cursor's row set draws an id from the archive's counter, as the rows added later do:
    // a pass draws here the ids of the selects it no longer runs, so that the rows a recalculation
    // adds keep the ids they had.
    void DrawIds(int count);

    // The Ragguaglio rows of a recalculation with what their joins read, walked per unit and
    // portion instead of one select with two joins per unit and portion.
    class CoefficientRows;
    struct CoefficientRowsDeleter {
        void operator()(CoefficientRows* rows) const;
    };
    using CoefficientRowsPtr = std::unique_ptr<CoefficientRows, CoefficientRowsDeleter>;
    // The rows the condition selects (empty: the whole table); null when a table cannot be read.
    // Lets the engine's exceptions through.
    CoefficientRowsPtr ReadCoefficientRows(const clsString& where);
    // What an engine exception inside the coefficients' walk shows.
    static void ShowEngineError();
    // ApplyCoefficients on rows read beforehand; owner names the unit or portion in a failure
    // ("dell'unità '1'"), asked for only then.
    bool ApplyCoefficients(CoefficientRows& rows, bool unit, int id, double& surface, double& volume, double& radiant,
                           double& thermal, const std::function<std::string()>& owner);
    // The unit or portion of a key as a failure names it, read from the archive.
    std::string OwnerName(bool unit, int id);

    // An archive text's bytes, for a failure line.
    static std::string Std(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }
    // A floating value as SQL texts and formula variables take it: up to 10 decimals, no zeros after.
    static clsString Plain(double value) { return clsString().SetDouble(value); }
    // The formula's value, 0 when empty or refused. Blanks around it (spaces, tabs, line ends)
    // count for nothing. Refused are what the evaluator refuses, text left after a value ("4x5")
    // and a result that is no finite number; a refusal is collected where place puts it (its
    // formula and message are filled in here), asked for only then.
    double Evaluate(const clsString& formula, const std::function<FormulaFailure()>& place);
    void AppendGroupTree(int idGruppo, clsString& list, std::vector<int>& visited);
    // The group and the groups below it, as GetGroupTree lists them.
    std::vector<int> GroupTree(int idGruppo);
    // seen holds the groups already copied by the same call and their copies.
    int CopyGroupTree(int id, const clsString& name, int newParent, int target, clsCInts& oldKeys, clsCInts& newKeys,
                      bool withUnits, std::vector<int>& seen);

    std::vector<FormulaFailure> failures_;
    std::vector<std::string> warnings_;
};
