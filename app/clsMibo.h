// clsMibo: the program object. It gives the shell the product's identity and declares, upgrades
// and cleans the application's archive: fifteen tables of condominium data at release 37.
#pragma once

#include "clsVCLApplication.h"

class clsDialogs;

class clsMibo : public clsVCLApplication {
public:
    // The schema release a new or upgraded archive carries.
    static constexpr int kRelease = 37;
    // Older archives are brought up one release at a time from this one.
    static constexpr int kFirstUpgrade = 30;

    // The site address is the "SiteAddress" setting (empty: no site).
    explicit clsMibo(int argumentCount = 0, const char* const* arguments = nullptr);
    ~clsMibo() override;

    void DefineTables() override;
    void CleanArchive() override;
    int UpgradeArchive() override;

    // The 50 cadastral categories as one text: code, description and information of each, every
    // value followed by a tab. Windows-1252 bytes.
    static quilbase::clsString CategorySeed();
    // The maker's site address: the "SiteAddress" setting, empty when there is none.
    static quilbase::clsString SiteAddressSetting();

    // Not owned; the list chooser of ChooseFormula. Without it nothing is chosen.
    void SetDialogs(clsDialogs* dialogs) { dialogs_ = dialogs; }
    clsDialogs* Dialogs() const { return dialogs_; }
    // The formula of the millesimal-table template the user picks; empty when none is picked.
    quilbase::clsString ChooseFormula();

private:
    // Creates one table of the schema by name with its key, order and linked fields.
    void CreateSchemaTable(const char* name);
    // True when the open archive holds none of the schema's tables.
    bool HoldsNoSchemaTable();
    void CreateTable(const char* name, const char* fields, const char* types, const char* key, const char* order,
                     const char* linked);
    void SeedCategories();
    // Puts the grave a back into the coefficients' ambit labels; true when a label was wrong.
    bool MendAmbitLabels();
    // Gives the links whose lists must hold only the row's condominium the schema's text; true
    // when one was different.
    bool MendCondominiumLinks();
    // Gives unit parameters and millesimi that earlier builds stored without a condominium
    // their unit's; the number of rows given one.
    int FillUnitCondominiums();
    // A new archive's linked-field text of the table; null when it has none.
    static const char* SchemaLinkedFields(const char* table);
    // The fixed list of coefficient ambits with their labels.
    static const char* SchemaAmbits();

    clsDialogs* dialogs_ = nullptr;
};
