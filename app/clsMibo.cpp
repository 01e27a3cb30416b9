#include "clsMibo.h"

#include "OrtanisArchive.h"
#include "Utilitiescomuni.h"

#include <map>

using quilbase::clsString;

namespace {

constexpr const char* kProductName = "Mibo";

} // namespace

clsString clsMibo::SiteAddressSetting()
{
    return ReadRegistryString(clsString("Software\\Quil\\") + kProductName, "SiteAddress", clsString());
}

clsMibo::clsMibo(int argumentCount, const char* const* arguments)
    : clsVCLApplication(kProductName, "MIB", SiteAddressSetting(), argumentCount, arguments)
{
}

clsMibo::~clsMibo() = default;

void clsMibo::CleanArchive()
{
    // Parents before children, so one pass also takes the rows orphaned by an earlier call.
    DeleteOrphans("Coefficienti", "idCoefficiente", "Condomini", "idCondominio", clsString());
    DeleteOrphans("Unita", "idUnita", "Condomini", "idCondominio", clsString());
    DeleteOrphans("Porzioni", "idPorzione", "Unita", "idUnita", clsString());
    DeleteOrphans("Ragguaglio", "idRagguaglio", "Coefficienti", "idCoefficiente", clsString());
}

// Archives written before the labels were mended carry a grave u (0xF9) where "Unit\xE0" has a
// grave a; only the four labels change, the rest of the definitions stays as stored.
bool clsMibo::MendAmbitLabels()
{
    TOrtanisArchive* archive = ArchiveComponent();
    const clsString stored = archive->GetLinkedFields("Coefficienti");
    clsString mended = stored;
    for (const char* label : {"Sup. Unit", "Vol. Unit", "Sup.Rad. Unit", "Pot.Term. Unit"})
        mended.Replace(clsString("'") + label + "\xF9'", clsString("'") + label + "\xE0'", false, true);
    if (mended.Compare(stored, quilbase::scExact)) return false;
    archive->SetLinkedFields("Coefficienti", mended);
    return true;
}

bool clsMibo::MendCondominiumLinks()
{
    TOrtanisArchive* archive = ArchiveComponent();
    bool mended = false;
    for (const char* table : {"Gruppi", "UnitaGruppo", "Tabelle", "Millesimi", "ParametriUnita"}) {
        const clsString schema = SchemaLinkedFields(table);
        if (archive->GetLinkedFields(table).Compare(schema, quilbase::scExact)) continue;
        archive->SetLinkedFields(table, schema);
        mended = true;
    }
    return mended;
}

int clsMibo::FillUnitCondominiums()
{
    TOrtanisArchive* archive = ArchiveComponent();
    int filled = 0;
    for (const char* table : {"ParametriUnita", "Millesimi"}) {
        // An empty condominium reads as 0; a row whose unit is gone finds no condominium and stays.
        const clsString t(table);
        const int cursor = archive->SqlQuery("select * from " + t + " left join Unita on " + t +
                                                 ".idUnita=Unita.idUnita where " + t +
                                                 ".idCondominio=0 and Unita.idCondominio>0",
                                             clsString());
        std::map<int, int> condominiumOf;
        for (; !archive->SqlEof(cursor); archive->SqlNext(cursor), ++filled)
            condominiumOf.emplace(archive->SqlGetIntFieldByName(cursor, "Unita.idUnita", 0),
                                  archive->SqlGetIntFieldByName(cursor, "Unita.idCondominio", 0));
        archive->SqlClose(cursor);
        for (const auto& [unit, condominium] : condominiumOf)
            archive->SqlExecute(("update " + t + " set idCondominio=" + condominium + " where idUnita=" + unit +
                                 " and idCondominio=0"));
    }
    return filled;
}

int clsMibo::UpgradeArchive()
{
    TOrtanisArchive* archive = ArchiveComponent();
    if (!archive) return 0;
    // An archive whose making stopped before its tables were written (a first start on a full
    // disk leaves one) gets them now, as a new archive does; they are written with the next save.
    if (HoldsNoSchemaTable()) {
        DefineTables();
        return 1;
    }
    int release = archive->GetUserRelease();
    if (release < kFirstUpgrade) release = kFirstUpgrade;
    // Whatever the release and the links, so that no value an earlier build stored is hidden.
    const int filled = FillUnitCondominiums();
    if (release > kRelease) return filled > 0 ? 1 : 0;
    if (release == kRelease) {
        const bool labels = MendAmbitLabels();
        if (!MendCondominiumLinks() && !labels) return filled > 0 ? 1 : 0;
        SaveArchive();
        return 1;
    }

    // Each step runs for its own release and every later one, in order.
    switch (release) {
    case 30:
        CreateTable("UnitaGruppo", "idUnitaGruppo,idGruppo,idUnita,idCondominio,Ordine", "LLLLL", "idUnitaGruppo",
                    "Ordine,idGruppo,idUnita", SchemaLinkedFields("UnitaGruppo"));
        [[fallthrough]];
    case 31:
        archive->SetLinkedFields("Unita", "idCondominio=Condomini.idCondominio:Nome,idPersona=Persone.idPersona:"
                                          "Nominativo,idCategoria=Categorie.idCategoria:Categoria");
        CreateSchemaTable("Categorie");
        SeedCategories();
        [[fallthrough]];
    case 32: {
        archive->AddField("Unita", "idCategoria", 'L', clsString());
        // From here on the owner of a unit is chosen among the persons of its condominium.
        for (const char* table : {"Ragguaglio", "Unita"}) archive->SetLinkedFields(table, SchemaLinkedFields(table));
        [[fallthrough]];
    }
    case 33:
        archive->SetOrderBy("UnitaGruppo", "idGruppo,Ordine,idUnitaGruppo");
        [[fallthrough]];
    case 34:
        archive->SetLinkedFields("Coefficienti", SchemaAmbits());
        archive->AddField("Condomini", "TrmVirt", 'F', clsString());
        archive->AddField("Unita", "TrmRagg", 'F', clsString());
        archive->AddField("Unita", "TrmVirt", 'F', clsString());
        archive->AddField("Porzioni", "TrmForm", 'T', clsString());
        archive->AddField("Porzioni", "TrmCalc", 'F', clsString());
        archive->AddField("Porzioni", "TrmRagg", 'F', clsString());
        archive->AddField("Gruppi", "TrmVirt", 'F', clsString());
        [[fallthrough]];
    case 35:
        archive->AddField("Unita", "SupCalc", 'F', clsString());
        archive->AddField("Unita", "VolCalc", 'F', clsString());
        [[fallthrough]];
    case 36:
        archive->SetLinkedFields("Tabelle", "idCondominio=Condomini.idCondominio:Nome,"
                                            "idGruppo=Gruppi.idGruppo?idCondominio=#idCondominio#:Nome");
        break;
    default:
        break;
    }
    MendAmbitLabels();
    MendCondominiumLinks();
    archive->SetUserRelease(kRelease);
    SaveArchive();
    return 1;
}
