// Copies inside the archive: a whole condominium, its settings, its coefficients into another
// one, and single records with their dependent rows. Every copy gets a new key from its table;
// references between copied rows are then moved from the old keys to the new ones.
#include "Utilitiescomuni.h"
#include "clsDialogs.h"
#include "clsFunzioni.h"

#include <algorithm>

using quilbase::clsCInts;
using quilbase::clsString;

namespace {

// Appends in the order of the source list. Callers append old and new keys in matching calls, so
// position i in one list still names the same record as position i in the other.
void AppendAll(clsCInts& to, const clsCInts& from)
{
    for (int i = 0; i < from.Count(); ++i) to.AddValue(from.ValueAt(i));
}

} // namespace

// The two lists run in parallel: the row copied from oldKeys[i] has the key newKeys[i], so newKeys
// must be at least as long. With old keys 3, 5 and new keys 10, 11, a row of this condominium
// holding 3 ends with 10 and one holding 5 with 11. The idCondominio condition keeps the source's
// own rows, which hold the same old keys, out of the update.
void clsFunzioni::UpdateField(const clsString& table, const clsString& field, const clsCInts& oldKeys,
                              const clsCInts& newKeys, int idCondominio)
{
    // New keys are larger than every old one, so a row moved by one statement is never matched again.
    for (int i = 0; i < oldKeys.Count(); ++i)
        Archive->SqlExecute("update " + table + " set " + field + "=" + newKeys.ValueAt(i) +
                            " where idCondominio=" + idCondominio + " and " + field + "=" + oldKeys.ValueAt(i));
}

// Copies the coefficient first, because its values need the new key as their idCoefficiente. The
// value keys come back as parallel lists, from which Duplicate later moves
// Ragguaglio.idValoreCoefficiente. The unnamed flag has no effect, and a failed copy returns its
// negative result before either list is filled.
int clsFunzioni::DuplicateCoefficient(int id, int target, bool, clsCInts& oldValues, clsCInts& newValues)
{
    const int copy = Archive->DuplicateRecord("Coefficienti", "idCoefficiente", id, "idCondominio", target, false);
    if (copy < 0) return copy;
    Archive->ListRecords("ValoriCoefficienti", "idCoefficiente", id, "", oldValues, "idValoreCoefficiente");
    for (int i = 0; i < oldValues.Count(); ++i)
        newValues.AddValue(Archive->DuplicateRecord("ValoriCoefficienti", "idValoreCoefficiente", oldValues.ValueAt(i),
                                                    "idCoefficiente", copy, false));
    return copy;
}

int clsFunzioni::DuplicateParameter(int id, int target)
{
    return Archive->DuplicateRecord("Parametri", "idParametro", id, "idCondominio", target, false);
}

// Copies the person's row alone. The copied units go on naming the source's person until Duplicate
// updates Unita.idPersona.
int clsFunzioni::DuplicatePerson(int id, int target)
{
    return Archive->DuplicateRecord("Persone", "idPersona", id, "idCondominio", target, false);
}

// The copied link still names the source's group and unit. DuplicateGroup sets idGruppo right
// after this call, while idUnita waits until Duplicate has copied the units.
int clsFunzioni::DuplicateUnitGroupLink(int id, int target)
{
    return Archive->DuplicateRecord("UnitaGruppo", "idUnitaGruppo", id, "idCondominio", target, false);
}

// Serves a single document; Duplicate does not come through here but copies all documents with one
// DuplicateRecords call.
int clsFunzioni::DuplicateDocument(int id, int target)
{
    return Archive->DuplicateRecord("Documenti", "idDocumento", id, "idCondominio", target, false);
}

// The copy keeps the source's idUnita, so a caller that also copies the unit must move it, as
// DuplicateUnit does. Its Ragguaglio rows likewise keep their old coefficient keys until Duplicate
// updates them.
int clsFunzioni::DuplicatePortion(int id, int target)
{
    const int copy = Archive->DuplicateRecord("Porzioni", "idPorzione", id, "idCondominio", target, false);
    // Stops here on a failure, since the dependent rows would otherwise be attached to a negative
    // key.
    if (copy < 0) return copy;
    clsCInts scratch;
    Archive->DuplicateRecords("Ragguaglio", "idPorzione", id, copy, "idRagguaglio", scratch, "idCondominio", target,
                              false);
    return copy;
}

// Copies the unit, then its portions, then the Ragguaglio and ParametriUnita rows attached to the
// unit itself. The portion keys are returned in parallel lists, because Ragguaglio.idPorzione can
// only be moved once every unit of the condominium has been copied.
int clsFunzioni::DuplicateUnit(int id, int target, clsCInts& oldPortions, clsCInts& newPortions)
{
    const int copy = Archive->DuplicateRecord("Unita", "idUnita", id, "idCondominio", target, false);
    if (copy < 0) return copy;
    // In SQL '''' is a text of one apostrophe, so a unit 12 is copied as 12', which tells it from
    // its source.
    Archive->SqlExecute(clsString("update Unita set Interno=Interno & '''' where idUnita=") + copy);
    Archive->ListRecords("Porzioni", "idUnita", id, "", oldPortions, "idPorzione");
    for (int i = 0; i < oldPortions.Count(); ++i) {
        const int portion = DuplicatePortion(oldPortions.ValueAt(i), target);
        // DuplicatePortion sets only the condominium, so without this the new portion would still
        // belong to the source unit.
        Archive->SqlExecute(clsString("update Porzioni set idUnita=") + copy + " where idPorzione=" + portion);
        newPortions.AddValue(portion);
    }
    clsCInts scratch;
    Archive->DuplicateRecords("Ragguaglio", "idUnita", id, copy, "idRagguaglio", scratch, "idCondominio", target, false);
    Archive->DuplicateRecords("ParametriUnita", "idUnita", id, copy, "idParametroUnita", scratch, "idCondominio", target,
                              false);
    return copy;
}

// Without withMillesimi only the table's definition is copied. Either way the copy still names the
// source's group, and copied Millesimi rows the source's units, until the caller moves them.
int clsFunzioni::DuplicateTable(int id, int target, bool withMillesimi)
{
    const int copy = Archive->DuplicateRecord("Tabelle", "idTabella", id, "idCondominio", target, false);
    if (copy < 0 || !withMillesimi) return copy;
    clsCInts scratch;
    Archive->DuplicateRecords("Millesimi", "idTabella", id, copy, "idMillesimo", scratch, "idCondominio", target, false);
    return copy;
}

// Works in two ways. Without withUnits it copies the links and returns their keys in oldKeys and
// newKeys, leaving each link on the same unit. With withUnits it copies the units themselves and
// inserts new links to them, and the two key lists stay as they were.
int clsFunzioni::DuplicateGroup(int id, int target, clsCInts& oldKeys, clsCInts& newKeys, bool withUnits)
{
    const int copy = Archive->DuplicateRecord("Gruppi", "idGruppo", id, "idCondominio", target, false);
    if (copy < 0) return copy;
    Archive->SqlExecute(clsString("update Gruppi set Nome=Nome & '''' where idGruppo=") + copy);
    // Read back from the copied row instead of taken from target, so the links inserted below
    // carry the condominium the new group really has.
    const int condominium = Archive->QueryInt(clsString("select idCondominio from Gruppi where idGruppo=") + copy, 0, false);
    if (!withUnits) {
        Archive->ListRecords("UnitaGruppo", "idGruppo", id, "Ordine,idUnitaGruppo", oldKeys, "idUnitaGruppo");
        for (int i = 0; i < oldKeys.Count(); ++i) {
            const int link = DuplicateUnitGroupLink(oldKeys.ValueAt(i), target);
            Archive->SqlExecute(clsString("update UnitaGruppo set idGruppo=") + copy + " where idUnitaGruppo=" + link);
            newKeys.AddValue(link);
        }
        return copy;
    }
    clsCInts units;
    // Sorted by Ordine, then by link key, so the index used below renumbers the links without
    // gaps: Ordine 5, 9, 9 becomes 0, 1, 2.
    Archive->ListRecords("UnitaGruppo", "idGruppo", id, "Ordine,idUnitaGruppo", units, "idUnita");
    for (int i = 0; i < units.Count(); ++i) {
        clsCInts oldPortions, newPortions;
        const int unit = DuplicateUnit(units.ValueAt(i), 0, oldPortions, newPortions);
        Archive->SqlExecute(clsString("insert into UnitaGruppo(idGruppo,idUnita,idCondominio,Ordine) values(") + copy +
                            "," + unit + "," + condominium + "," + i + ")");
    }
    return copy;
}

// Starts each copy with an empty list of visited groups. A newParent of 0 leaves idBase as copied,
// and an empty name leaves the source's name with the apostrophe DuplicateGroup added.
int clsFunzioni::DuplicateGroupTree(int id, const clsString& name, int newParent, int target, clsCInts& oldKeys,
                                    clsCInts& newKeys, bool withUnits)
{
    std::vector<int> seen;
    return CopyGroupTree(id, name, newParent, target, oldKeys, newKeys, withUnits, seen);
}

int clsFunzioni::CopyGroupTree(int id, const clsString& name, int newParent, int target, clsCInts& oldKeys,
                               clsCInts& newKeys, bool withUnits, std::vector<int>& seen)
{
    const int copy = DuplicateGroup(id, target, oldKeys, newKeys, withUnits);
    if (copy < 0) return copy;
    clsString set;
    if (newParent != 0) set = clsString("idBase=") + newParent;
    // The comma is needed only after idBase: parent 7 and name Scala give idBase=7,Nome='Scala',
    // the name alone gives Nome='Scala'.
    if (!name.IsEmpty()) set += (set.IsEmpty() ? "" : ",") + clsString("Nome=") + name.Quote('\'');
    if (!set.IsEmpty()) Archive->SqlExecute("update Gruppi set " + set + " where idGruppo=" + copy);

    // In a tree that loops (a group its own ancestor) the walk would meet the groups it has
    // copied, and the copies, again and again: each is taken once.
    seen.push_back(id);
    // A group 1 whose idBase is 1, copied as 10 with newParent 0, leaves 10 with idBase 1 too. The
    // query below then lists both 1 and 10, and both are skipped.
    seen.push_back(copy);
    clsCInts children;
    Archive->ListRecords("Gruppi", "idBase", id, "Ordine,idGruppo", children, "idGruppo");
    for (int i = 0; i < children.Count(); ++i) {
        const int child = children.ValueAt(i);
        if (std::find(seen.begin(), seen.end(), child) != seen.end()) continue;
        clsCInts oldChild, newChild;
        // The child goes under the new parent and gets no name of its own, so only the top group
        // is renamed.
        CopyGroupTree(child, clsString(), copy, target, oldChild, newChild, withUnits, seen);
        AppendAll(oldKeys, oldChild);
        AppendAll(newKeys, newChild);
    }
    return copy;
}

// Returns the target's key, 0 when there is nothing to copy or the user declines, and a negative
// number when the choice is cancelled or the condominium's copy fails. All rows are copied before
// their references are moved, as a reference can only be moved once both its keys are known.
int clsFunzioni::Duplicate(int idCondominio, bool whole, bool copyCoefficients, const clsString& name)
{
    if (idCondominio == 0 || !Archive) return 0;
    const clsString question = clsString("Procedo con la ") +
                               (copyCoefficients ? " copia dei Coefficienti?" : " duplicazione del condominio?");
    if (ShowMessageBox(ToAnsiString(question), false, MB_ICONQUESTION | MB_YESNOCANCEL) != IDYES) return 0;

    int target = -1;
    if (copyCoefficients) {
        // The source is no target: it is not offered, and no row chosen is a cancel.
        if (Dialogs)
            target = Dialogs->ChooseFromQuery(
                Archive, "Scegli il condominio in cui copiare i coefficienti",
                "I coefficienti del condominio " + name + " verranno copiati nel Condominio che selezionerai qui",
                clsString("select idCondominio,Nome from Condomini where idCondominio<>") + idCondominio +
                    " order by Nome",
                "idCondominio", "idCondominio");
        // Without Dialogs target is still -1 and ends here as well.
        if (target <= 0 || target == idCondominio) return -1;
    } else {
        target = Archive->DuplicateRecord("Condomini", "idCondominio", idCondominio, "", 0, false);
    }
    if (target < 0) return target;

    if (!copyCoefficients) {
        Archive->SqlExecute("update Condomini set Nome=" + name.Quote('\'') + " where idCondominio=" + target);
        clsCInts tables;
        Archive->ListRecords("Tabelle", "idCondominio", idCondominio, "", tables, "idTabella");
        for (int i = 0; i < tables.Count(); ++i) DuplicateTable(tables.ValueAt(i), target, whole);
    }

    clsCInts oldCoefficients, newCoefficients, oldValues, newValues;
    Archive->ListRecords("Coefficienti", "idCondominio", idCondominio, "", oldCoefficients, "idCoefficiente");
    for (int i = 0; i < oldCoefficients.Count(); ++i) {
        clsCInts oldOnes, newOnes;
        newCoefficients.AddValue(DuplicateCoefficient(oldCoefficients.ValueAt(i), target, whole, oldOnes, newOnes));
        AppendAll(oldValues, oldOnes);
        AppendAll(newValues, newOnes);
    }
    clsCInts oldParameters, newParameters;
    Archive->ListRecords("Parametri", "idCondominio", idCondominio, "", oldParameters, "idParametro");
    for (int i = 0; i < oldParameters.Count(); ++i)
        newParameters.AddValue(DuplicateParameter(oldParameters.ValueAt(i), target));
    // Copying coefficients ends here, with the parameters included; no copied rows of other tables
    // need their references moved.
    if (copyCoefficients) return target;

    clsCInts scratch;
    Archive->DuplicateRecords("Documenti", "idCondominio", idCondominio, target, "idDocumento", scratch, "", 0, false);

    if (!whole) {
        // No groups were copied, so the tables must not keep the source's group keys.
        // ComputeTables warns about a table with group 0 and skips it until it is given a group.
        Archive->SqlExecute(clsString("update Tabelle set idGruppo=0 where idCondominio=") + target);
        Archive->SqlExecute(clsString("insert into Gruppi(idCondominio,Nome) values(") + target + ",'Condominio')");
        return target;
    }

    clsCInts oldGroups, newGroups;
    Archive->ListRecords("Gruppi", "idCondominio", idCondominio, "", oldGroups, "idGruppo");
    for (int i = 0; i < oldGroups.Count(); ++i) {
        clsCInts oldLinks, newLinks;
        // Passes false because the units are copied once below; copying them per group would
        // repeat a unit that belongs to two groups.
        newGroups.AddValue(DuplicateGroup(oldGroups.ValueAt(i), target, oldLinks, newLinks, false));
    }
    // Needs its own pass after all groups are copied, since a parent may be listed after its
    // child.
    for (int i = 0; i < oldGroups.Count(); ++i)
        Archive->SqlExecute(clsString("update Gruppi set idBase=") + newGroups.ValueAt(i) + " where idCondominio=" +
                            target + " and idBase=" + oldGroups.ValueAt(i));

    clsCInts oldUnits, newUnits, oldPortions, newPortions;
    Archive->ListRecords("Unita", "idCondominio", idCondominio, "", oldUnits, "idUnita");
    for (int i = 0; i < oldUnits.Count(); ++i) {
        clsCInts oldOnes, newOnes;
        newUnits.AddValue(DuplicateUnit(oldUnits.ValueAt(i), target, oldOnes, newOnes));
        AppendAll(oldPortions, oldOnes);
        AppendAll(newPortions, newOnes);
    }
    clsCInts oldPersons, newPersons;
    Archive->ListRecords("Persone", "idCondominio", idCondominio, "", oldPersons, "idPersona");
    for (int i = 0; i < oldPersons.Count(); ++i) newPersons.AddValue(DuplicatePerson(oldPersons.ValueAt(i), target));

    // From here on every copied row exists but still holds source keys. If unit 4 was copied as
    // 20, the target's Ragguaglio, UnitaGruppo and Millesimi rows with idUnita 4 now get 20. A new
    // table that refers to any of these records needs its own line here.
    UpdateField("Unita", "idPersona", oldPersons, newPersons, target);
    UpdateField("Ragguaglio", "idCoefficiente", oldCoefficients, newCoefficients, target);
    UpdateField("Ragguaglio", "idValoreCoefficiente", oldValues, newValues, target);
    UpdateField("Ragguaglio", "idUnita", oldUnits, newUnits, target);
    UpdateField("Ragguaglio", "idPorzione", oldPortions, newPortions, target);
    UpdateField("UnitaGruppo", "idUnita", oldUnits, newUnits, target);
    UpdateField("UnitaGruppo", "idGruppo", oldGroups, newGroups, target);
    UpdateField("ParametriUnita", "idParametro", oldParameters, newParameters, target);
    UpdateField("Tabelle", "idGruppo", oldGroups, newGroups, target);
    UpdateField("Millesimi", "idUnita", oldUnits, newUnits, target);
    return target;
}
