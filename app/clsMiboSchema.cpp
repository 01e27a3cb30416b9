// The application's fifteen tables and the seed of the cadastral categories. Every table lies in
// the engine's "User" folder with its first field as auto-increment key. Texts are Windows-1252
// bytes: 0x92 is the typographic apostrophe, 0xE0 a grave a, 0xF9 a grave u.
#include "clsMibo.h"

#include "OrtanisArchive.h"
#include "clsCStrings.h"
#include "clsTableInfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using quilbase::clsString;

namespace {

// CreateTable hands this to every clsTableInfo it builds, so tables made by an upgrade land in the
// same folder as those of a new archive.
constexpr int kUserFolder = 2;

// One table as plain literals. The letters in types run parallel to the names in fields, one
// letter per field, so a field added or removed in one must be changed at the same place in the
// other. linked is null for a table without linked fields.
struct SchemaTable {
    const char* name;
    const char* fields;
    const char* types;
    const char* key;
    const char* order;
    const char* linked;
};

// A macro rather than a constant, so that the preprocessor can join it to neighbouring literals
// inside kTables. Even codes are the portion ambits, odd codes the unit ones. MendAmbitLabels
// searches stored texts for the four unit labels with their quotes, so a changed spelling here
// must be carried over there.
#define MIBO_AMBITS                                                                                              \
    "Ambito=|'0':'Sup. Porzione'|'1':'Sup. Unit\xE0'|'2':'Vol. Porzione'|'3':'Vol. Unit\xE0'|'4':'Sup.Rad. "        \
    "Porzione'|'5':'Sup.Rad. Unit\xE0'|'6':'Pot.Term. Porzione'|'7':'Pot.Term. Unit\xE0'"
// Written to stand first in a linked-field text: it has no leading comma, and whatever follows it
// brings its own. SchemaWidths relies on this form when it looks for a field at the start of the
// text or after a comma.
#define MIBO_BY_CONDOMINIO "idCondominio=Condomini.idCondominio:Nome"

// In creation order. The key texts of ValoriCoefficienti and ParametriUnita are not their first
// fields: archives carry them so.
constexpr SchemaTable kTables[] = {
    {"Coefficienti", "idCoefficiente,idCondominio,Ambito,Nome,Ordine", "LLLTL", "idCoefficiente",
     "Ordine,Ambito,Nome", MIBO_BY_CONDOMINIO "," MIBO_AMBITS},
    {"ValoriCoefficienti", "idValoreCoefficiente,idCoefficiente,Nome,Valore,Ordine", "LLTFL", "idValore",
     "Ordine,Nome", "idCoefficiente=Coefficienti.idCoefficiente:Nome"},
    {"Ragguaglio",
     "idRagguaglio,idCondominio,idCoefficiente,idValoreCoefficiente,idPorzione,idUnita,Formula,Valore,Ordine",
     "LLLLLLTFL", "idRagguaglio", "Ordine,idRagguaglio",
     MIBO_BY_CONDOMINIO ",idPersona=Persone.idPersona:Nominativo,"
                        "idCoefficiente=Coefficienti.idCoefficiente?idCondominio=#idCondominio#:Nome,"
                        "idValoreCoefficiente=ValoriCoefficienti.idValoreCoefficiente?idCoefficiente=#idCoefficiente#:"
                        "Nome,idUnita=Unita.idUnita:Interno,idPorzione=Porzioni.idPorzione:Nome"},
    {"Condomini",
     "idCondominio,Nome,Indirizzo,Indirizzo2,CAP,Comune,Provincia,Telefono,Fax,EMail,CF,Note,IBAN,SupVirt,VolVirt,"
     "RadVirt,TrmVirt,Ordine",
     "LTTTTTTTTTTTTFFFFL", "idCondominio", "Ordine,Nome", nullptr},
    {"Persone",
     "idPersona,idCondominio,Nominativo,Indirizzo,Indirizzo2,CAP,Comune,Provincia,Telefono,Cellulare,Fax,EMail,CF,"
     "Note,IBAN,Ordine,TipoPagamento",
     "LLTTTTTTTTTTTTTLL", "idPersona", "Ordine,Nominativo", MIBO_BY_CONDOMINIO},
    {"Categorie", "idCategoria,Categoria,Descrizione,Informazioni,Ordine", "LTTTL", "idCategoria",
     "Ordine,Categoria", nullptr},
    {"Unita",
     "idUnita,idCondominio,Interno,Piano,Foglio,Mappale,Subalterno,idCategoria,idPersona,SupCalc,VolCalc,SupRagg,"
     "VolRagg,RadRagg,TrmRagg,SupVirt,VolVirt,RadVirt,TrmVirt,Note,Ordine",
     "LLTTTTTLLFFFFFFFFFFTL", "idUnita", "Ordine,Interno",
     MIBO_BY_CONDOMINIO ",idPersona=Persone.idPersona?idCondominio=#idCondominio#:Nominativo,"
                        "idCategoria=Categorie.idCategoria:Categoria"},
    {"Porzioni",
     "idPorzione,idCondominio,idUnita,Nome,SupForm,RadForm,TrmForm,FinForm,AltForm,SupCalc,VolCalc,RadCalc,TrmCalc,"
     "FinCalc,AltCalc,SupRagg,VolRagg,RadRagg,TrmRagg,K,Ordine",
     "LLLTTTTTTFFFFFFFFFFFL", "idPorzione", "Ordine", MIBO_BY_CONDOMINIO ",idUnita=Unita.idUnita:Interno"},
    {"Gruppi", "idGruppo,idBase,idCondominio,Nome,Icona,SupVirt,VolVirt,RadVirt,TrmVirt,Ordine", "LLLTLFFFFL",
     "idGruppo", "Ordine,Nome,idGruppo", MIBO_BY_CONDOMINIO ",idBase=Gruppi.idGruppo?idCondominio=#idCondominio#:Nome"},
    {"UnitaGruppo", "idUnitaGruppo,idGruppo,idUnita,idCondominio,Ordine", "LLLLL", "idUnitaGruppo",
     "idGruppo,Ordine,idUnitaGruppo",
     MIBO_BY_CONDOMINIO ",idUnita=Unita.idUnita?idCondominio=#idCondominio#:Interno,"
                        "idGruppo=Gruppi.idGruppo?idCondominio=#idCondominio#:Nome"},
    {"Tabelle",
     "idTabella,idCondominio,idGruppo,Nome,Formula,Codice,Decimali,TotMillesimi,bForza1000,bRapporta1000,Ordine",
     "LLLTTTLFLLL", "idTabella", "Ordine,Nome",
     MIBO_BY_CONDOMINIO ",idGruppo=Gruppi.idGruppo?idCondominio=#idCondominio#:Nome"},
    {"Millesimi", "idMillesimo,idCondominio,idUnita,idTabella,Millesimi,MillesimiCalc,Ordine", "LLLLFFL",
     "idMillesimo", "Ordine,idUnita",
     MIBO_BY_CONDOMINIO ",idUnita=Unita.idUnita?idCondominio=#idCondominio#:Interno,"
                        "idTabella=Tabelle.idTabella?idCondominio=#idCondominio#:Nome"},
    {"Parametri", "idParametro,idCondominio,Codice,SommaParametro,Ordine", "LLTFL", "idParametro", "Ordine,Codice",
     MIBO_BY_CONDOMINIO},
    {"ParametriUnita", "idParametroUnita,idUnita,idCondominio,idParametro,Valore,Ordine", "LLLLFL", "idParametro",
     "Ordine,idParametroUnita",
     MIBO_BY_CONDOMINIO ",idUnita=Unita.idUnita?idCondominio=#idCondominio#:Interno,"
                        "idParametro=Parametri.idParametro?idCondominio=#idCondominio#:Codice"},
    {"Documenti", "idDocumento,idCondominio,Nome,Testo,Creato,Modificato,Ordine", "LLTTDDL", "idDocumento",
     "Ordine,Nome", MIBO_BY_CONDOMINIO},
};

// The members stand in the order in which CategorySeed writes them and SeedCategories names the
// target fields: code, description, information.
struct Category {
    const char* code;
    const char* description;
    const char* information;
};

// No text here may hold a tab, because the seed is split at tabs and one more would shift every
// later value into the wrong field. Literals are broken after \x92 when the next letter is a
// hexadecimal digit, as in "all\x92" "esercizio"; unbroken, the e would be read as part of the
// escape.
constexpr Category kCategories[] = {
    {"A/1", "Abitazione di tipo signorile.",
     "Abitazioni in fabbricati di pregio, con finiture e dotazioni superiori a quelle ordinarie della zona."},
    {"A/2", "Abitazione di tipo civile.", "Abitazioni con caratteristiche costruttive e finiture di livello corrente."},
    {"A/3", "Abitazioni di tipo economico.", "Abitazioni con finiture economiche e impianti essenziali."},
    {"A/4", "Abitazioni di tipo popolari.", "Abitazioni modeste, con finiture e servizi di tono popolare."},
    {"A/5", "Abitazioni di tipo ultrapopolare.", "Abitazioni di qualita' molto bassa, spesso senza servizi interni."},
    {"A/6", "Abitazione di tipo rurale.", "Abitazioni dei fondi agricoli, con caratteristiche rurali."},
    {"A/7", "Abitazione in villini.", "Case unifamiliari o piccoli edifici con area scoperta propria."},
    {"A/8", "Abitazione in villa.", "Ville con parco o giardino e finiture di pregio superiore all'ordinario."},
    {"A/9", "Castelli, palazzi di eminenti pregi artistici o storici.",
     "Edifici di particolare valore artistico o storico, come castelli e palazzi."},
    {"A/10", "Uffici e studi privati.", "Unita' destinate ad uffici e a studi professionali privati."},
    {"A/11", "Abitazioni o alloggi tipici dei luoghi.",
     "Alloggi tipici del luogo, come rifugi di montagna, trulli e sassi."},
    {"B/1", "Collegi e convitti, educandati, ricoveri, orfanotrofi, ospizi, conventi, seminari, caserme.",
     "Edifici per l'alloggio collettivo di persone."},
    {"B/2", "Case di cura e ospedali senza fine di lucro.", "Strutture sanitarie che non hanno scopo di lucro."},
    {"B/3", "Prigioni e riformatori.", "Edifici destinati alla detenzione."},
    {"B/4", "Uffici Pubblici.", "Sedi di uffici della pubblica amministrazione."},
    {"B/5", "Scuole e laboratori scientifici.", "Edifici per l'istruzione e la ricerca scientifica."},
    {"B/6",
     "Biblioteche, pinacoteche, musei, gallerie, accademie che non hanno sede in edifici della categoria A/9.",
     "Edifici culturali non compresi fra quelli di pregio storico."},
    {"B/7", "Cappelle ed oratori non destinati all\x92"
            "esercizio pubblico del culto.",
     "Luoghi di culto privati, non aperti al pubblico."},
    {"B/8", "Magazzini sotterranei per depositi di derrate.", "Locali interrati per la conservazione di derrate."},
    {"C/1", "Negozi e Botteghe Locali per attivit\xE0 commerciale per vendita o rivendita di prodotti.",
     "Negozi e botteghe aperti al pubblico per il commercio."},
    {"C/2",
     "Magazzini e locali di Deposito Locali utilizzati per il deposito di merci, locali di sgombero, sottotetti.",
     "Cantine, soffitte, depositi e locali di sgombero."},
    {"C/3", "Laboratori per arti e mestieri.", "Locali per attivita' artigianali e piccole lavorazioni."},
    {"C/4", "Fabbricati e locali per esercizi sportivi (senza fine di lucro).",
     "Palestre e impianti sportivi gestiti senza scopo di lucro."},
    {"C/5", "Stabilimenti balneari e di acque curative (senza fine di lucro).",
     "Stabilimenti balneari e termali senza scopo di lucro."},
    {"C/6", "Stalle, scuderie, rimesse, autorimesse.", "Box auto, posti auto coperti, stalle e scuderie."},
    {"C/7", "Tettoie chiuse od aperte.", "Tettoie e coperture, chiuse o aperte sui lati."},
    {"D/1", "Opifici.", "Fabbricati per attivita' produttive industriali."},
    {"D/2", "Alberghi e pensioni (con fine di lucro).", "Strutture ricettive gestite a scopo di lucro."},
    {"D/3", "Teatri, cinematografi, sale per concerti e spettacoli e simili (con fine di lucro).",
     "Locali di pubblico spettacolo gestiti a scopo di lucro."},
    {"D/4", "Case di cura ed ospedali (con fine di lucro).", "Strutture sanitarie private a scopo di lucro."},
    {"D/5", "Istituto di credito, cambio e assicurazione (con fine di lucro).",
     "Sedi di banche, cambiavalute e compagnie di assicurazione."},
    {"D/6", "Fabbricati e locali per esercizi sportivi (con fine di lucro).",
     "Impianti sportivi gestiti a scopo di lucro."},
    {"D/7",
     "Fabbricati costruiti o adattati per le speciali esigenze di un\x92"
     "attivit\xE0 industriale e non suscettibili di destinazione diversa senza radicali trasformazioni.",
     "Edifici industriali fatti su misura per una lavorazione."},
    {"D/8",
     "Fabbricati costruiti o adattati per le speciali esigenze di un\x92"
     "attivit\xE0 commerciale e non suscettibili di destinazione diversa senza radicali trasformazioni.",
     "Grandi strutture commerciali, come centri commerciali e ipermercati."},
    {"D/9", "Edifici galleggianti o sospesi assicurati a punti fissi del suolo, ponti privati soggetti a pedaggio.",
     "Costruzioni galleggianti o sospese e ponti privati a pedaggio."},
    {"D/10", "Fabbricati per funzioni produttive connesse alle attivit\xE0 agricole.",
     "Fabbricati strumentali alle attivita' agricole."},
    {"E/1", "Stazioni per servizi di trasporto, terrestri, marittimi ed aerei.",
     "Stazioni ferroviarie, porti, aeroporti e autostazioni."},
    {"E/2", "Ponti comunali e provinciali soggetti a pedaggio.", "Ponti pubblici il cui passaggio e' a pagamento."},
    {"E/3", "Costruzioni e fabbricati per speciali esigenze pubbliche.",
     "Edicole, chioschi e altre costruzioni di uso pubblico."},
    {"E/4", "Recinti chiusi per speciali esigenze pubbliche.", "Aree recintate per fiere, mercati e simili."},
    {"E/5", "Fabbricati costituenti fortificazioni e loro dipendenze.",
     "Opere fortificate e le costruzioni che ne dipendono."},
    {"E/6", "Fari, semafori, torri per rendere d\x92uso pubblico l\x92orologio comunale.",
     "Fari, semafori e torri con l'orologio pubblico."},
    {"E/7", "Fabbricati destinati all\x92"
            "esercizio pubblico dei culti.",
     "Chiese e altri edifici aperti al culto pubblico."},
    {"E/8", "Fabbricati e costruzioni nei cimiteri, esclusi i colombari, i sepolcri e le tombe di famiglia.",
     "Costruzioni cimiteriali diverse dalle sepolture private."},
    {"E/9", "Edifici a destinazione particolare non compresi nelle categorie precedenti del gruppo E.",
     "Altri edifici pubblici a destinazione particolare."},
    {"F/1", "Area urbana.", "Area scoperta urbana priva di costruzioni censite."},
    {"F/2", "Unit\xE0 collabenti.", "Costruzioni diroccate o inagibili che non producono reddito."},
    {"F/3", "Unit\xE0 in corso di costruzione.", "Unita' ancora in costruzione, censite in attesa di completamento."},
    {"F/4", "Unit\xE0 in corso di definizione.", "Unita' la cui destinazione o consistenza non e' ancora definita."},
    {"F/5", "Lastrico solare.", "Copertura piana di un edificio, praticabile, censita a parte."},
};
// Ties the list to the count stated for CategorySeed in the header. 50 categories of three values
// make 150 values in the seed; adding or dropping one stops the build until the number is changed
// too.
static_assert(std::size(kCategories) == 50);

// The column widths, in pixels, a new archive's grids start with (users' sizes replace them): room
// for the column's caption (the field's name without "id", a blank before each capital run) and,
// in the columns of texts and of linked keys shown as texts, for a name, and more for a formula.
std::vector<int> SchemaWidths(const char* fields, const char* types, const char* linked)
{
    // With these figures a caption of 8 letters needs 8 * 8 + 12 = 76 pixels and is raised to 80,
    // while one of 9 letters needs 84 and keeps it.
    constexpr int kPixelsPerLetter = 8;
    constexpr int kPadding = 12;
    constexpr int kNarrowest = 80;
    // These two are lower bounds as well: a longer caption still wins, for instance 15 letters in
    // a text column give 132, not 130.
    constexpr int kTextColumn = 130;
    constexpr int kFormulaColumn = 200;
    std::vector<int> widths;
    // A std::string must not be built from a null pointer, and Condomini and Categorie have no
    // linked text. The empty text matches no field, so their columns are judged by type and name
    // alone.
    const std::string linkedText = linked ? linked : "";
    const char* field = fields;
    // Walks the comma-separated names, with i counting fields so that types[i] belongs to the
    // current name. One width is added per field, in field order.
    for (size_t i = 0; *field; ++i) {
        const char* end = std::strchr(field, ',');
        const std::string name(field, end ? end : field + std::strlen(field));
        // The caption leaves out a leading "id", so its two letters are not counted. The test is
        // case-sensitive: Indirizzo keeps all its letters.
        const bool isId = name.rfind("id", 0) == 0;
        int letters = static_cast<int>(name.size()) - (isId ? 2 : 0);
        // The cast is needed because isupper is undefined for negative values, which a plain char
        // can have.
        const auto capital = [&name](size_t c) { return std::isupper(static_cast<unsigned char>(name[c])) != 0; };
        // Adds one letter for the blank before each run of capitals, the first run included.
        // idValoreCoefficiente has 18 letters after "id" and two runs, so 20 letters and 172
        // pixels; EMail has one run, E and M together, and counts 6. The c == 0 test comes first
        // so that the character before the name is not read.
        for (size_t c = isId ? 2 : 0; c < name.size(); ++c)
            if (capital(c) && (c == 0 || !capital(c - 1))) ++letters;
        int width = std::max(kNarrowest, letters * kPixelsPerLetter + kPadding);
        // The length test keeps a types text shorter than the field list from being read past its
        // end; the surplus fields then count as not text.
        const bool text = i < std::strlen(types) && types[i] == 'T';
        // The name must stand at the start or after a comma and be followed by "=". So idUnita
        // does not match idUnitaGruppo, and a filter such as "?idCondominio=#idCondominio#" does
        // not count as a link. Ambito has type L but is found here, which widens it from 80 to
        // 130.
        const bool shownAsText =
            linkedText.rfind(name + "=", 0) == 0 || linkedText.find("," + name + "=") != std::string::npos;
        if (text || shownAsText) width = std::max(width, kTextColumn);
        // Besides Formula itself this takes names ending in Form, such as SupForm, which goes from
        // 84 by its caption to 200. The size test must come before compare, since a name shorter
        // than four letters would give a start position out of range and an exception.
        const bool formula = name == "Formula" || (name.size() > 4 && name.compare(name.size() - 4, 4, "Form") == 0);
        if (formula) width = std::max(width, kFormulaColumn);
        widths.push_back(width);
        // After the last name there is no comma, so the step lands on the terminating zero and
        // ends the loop.
        field = end ? end + 1 : field + name.size();
    }
    return widths;
}

} // namespace

// Every value ends with a tab, the last one included, so the entries can be joined without a
// separator between them. The text begins with A/1, a tab and its description.
clsString clsMibo::CategorySeed()
{
    clsString seed;
    for (const Category& category : kCategories)
        seed += clsString(category.code) + "\t" + category.description + "\t" + category.information + "\t";
    return seed;
}

// Used for new archives and for upgrade steps alike, so both get the same folder and starting
// widths. The archive component must exist: it is used here without a test, and DefineTables and
// UpgradeArchive return early when there is none.
void clsMibo::CreateTable(const char* name, const char* fields, const char* types, const char* key,
                          const char* order, const char* linked)
{
    // Kept in a named local because info is given a bare pointer to its elements; the vector has
    // to live until the archive's CreateTable has returned.
    const std::vector<int> widths = SchemaWidths(fields, types, linked);
    const ortanis::clsTableInfo info(nullptr, name, fields, types, key, order, clsString(), 0, widths.data(),
                                     kUserFolder, 0, 0, 0, nullptr, clsString(), 0, nullptr, linked);
    ArchiveComponent()->CreateTable(info);
}

// One table found is enough for false, so an archive with part of the schema takes the normal
// upgrade path instead of having everything defined again.
bool clsMibo::HoldsNoSchemaTable()
{
    TOrtanisArchive* archive = ArchiveComponent();
    // An absent or unconnected archive also answers false: UpgradeArchive takes true as the order
    // to define all tables, and nothing can be said about the tables of an archive that is not
    // open.
    if (!archive || !archive->GetConnected()) return false;
    // Serves as the output argument of GetTableInfo; its contents are not used, just the result of
    // each call.
    ortanis::clsTableInfo info;
    for (const SchemaTable& table : kTables)
        if (archive->GetTableInfo(table.name, info)) return false;
    return true;
}

// The name must match an entry of kTables exactly, case included; with any other name nothing is
// created and no error is raised. UpgradeArchive uses it for Categorie, so an upgraded archive
// gets the same definition as a new one.
void clsMibo::CreateSchemaTable(const char* name)
{
    for (const SchemaTable& table : kTables)
        if (std::strcmp(table.name, name) == 0)
            CreateTable(table.name, table.fields, table.types, table.key, table.order, table.linked);
}

// Null has two meanings: the table is not in kTables, or it has no linked fields, as with
// Condomini and Categorie. The result points to a literal, so the caller must not free it.
const char* clsMibo::SchemaLinkedFields(const char* table)
{
    for (const SchemaTable& entry : kTables)
        if (std::strcmp(entry.name, table) == 0) return entry.linked;
    return nullptr;
}

// Gives the ambit list by itself, as the upgrade step for release 34 stores it; in kTables the
// condominium link stands in front of it.
const char* clsMibo::SchemaAmbits() { return MIBO_AMBITS; }

// Categorie must already exist, so both callers create it first. The three field names must keep
// the order of the values in the seed, and the separator must be the tab that CategorySeed writes.
// idCategoria and Ordine are not supplied.
void clsMibo::SeedCategories()
{
    ArchiveComponent()->AddRecords("Categorie", "Categoria,Descrizione,Informazioni",
                                   quilbase::clsCStrings(CategorySeed(), '\t'));
}

// Runs for a new archive and, through UpgradeArchive, for one that holds none of the tables.
// Without an archive component it does nothing.
void clsMibo::DefineTables()
{
    if (!ArchiveComponent()) return;
    // The tables below are already in their newest form, so the archive is marked with the current
    // release; UpgradeArchive then skips the step-by-step changes meant for older ones.
    ArchiveComponent()->SetUserRelease(kRelease);
    for (const SchemaTable& table : kTables)
        CreateTable(table.name, table.fields, table.types, table.key, table.order, table.linked);
    // Has to follow the loop, which creates the Categorie table these rows go into.
    SeedCategories();
}
