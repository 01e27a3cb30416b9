// Coefficients: the missing Ragguaglio rows and the weighting of one unit's or portion's quantities.
#include "Utilitiescomuni.h"
#include "clsFunzioni.h"

#include <exception>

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

bool clsFunzioni::ApplyCoefficients(bool unit, int id, double& surface, double& volume, double& radiant,
                                    double& thermal)
{
    try {
        Cursor row(Archive, clsString("select * from Ragguaglio") + (unit ? " where idUnita=" : " where idPorzione=") + id);
        Archive->SqlSetPrefix(row.handle, "Ragguaglio.", false);
        row.handle = Archive->SqlJoin("", 1, "*", "Ragguaglio.idCoefficiente", "Coefficienti.idCoefficiente",
                                      "Coefficienti", row.handle);
        if (row.handle < 0) return true;
        row.handle = Archive->SqlJoin("", 1, "*", "Ragguaglio.idValoreCoefficiente",
                                      "ValoriCoefficienti.idValoreCoefficiente", "ValoriCoefficienti", row.handle);
        if (row.handle < 0) return true;
        Archive->SqlSort(row.handle, "Ragguaglio.Ordine,Ragguaglio.idRagguaglio");
        for (; (surface != 0 || volume != 0) && !row.Eof(); row.Next()) {
            const int idRagguaglio = row.Int("Ragguaglio.idRagguaglio");
            if (idRagguaglio == 0) continue;
            const clsString formula = row.Text("Ragguaglio.Formula");
            double factor = Evaluate(formula, std::string(unit ? "Coefficiente dell'unità " : "Coefficiente della porzione ") +
                                                  std::to_string(id));
            if (row.Int("Ragguaglio.idValoreCoefficiente") != 0) {
                const double listed = row.Double("ValoriCoefficienti.Valore");
                if (listed != factor) factor = listed;
            }
            Archive->SqlExecute(clsString("update Ragguaglio set Valore=") + Plain(factor) +
                                " where idRagguaglio=" + idRagguaglio);
            switch (row.Int("Coefficienti.Ambito") - (unit ? 1 : 0)) {
            case 0: surface *= factor; break;
            case 2: volume *= factor; break;
            case 4: radiant *= factor; break;
            case 6: thermal *= factor; break;
            default: break;
            }
        }
        return true;
    } catch (...) {
        ShowInfoBox("Si è verificato un errore! Riprova o contatta l'assistenza.", "");
        return false;
    }
}
