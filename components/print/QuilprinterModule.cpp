// The module document: Module (Name attribute) holding Page, Styles and Parameters. Lengths are
// decimal tenths of a millimetre; zoom factors are written times 100; a missing page value takes
// the A4 default.
#include "PrintText.h"
#include "Quilprinter.h"

using quilbase::clsString;
using quilbase::clsXML;
using printtext::DecimalText;
using printtext::LeadingInt;

namespace {

clsString ZoomText(double zoom)
{
    clsString text;
    // A factor of 0.75 is written as 75; ZoomFromText divides by 100 again.
    text.SetDouble(zoom * 100);
    return text;
}

// The factor of a zoom text: above 2 it falls back to 1.0; 0 or less (or no number) would make
// every length infinite, so it becomes the smallest scale.
double ZoomFromText(const clsString& text)
{
    const double zoom = text.ToDouble(0, false) / 100;
    if (zoom > 2) return 1.0;
    // NaN fails this comparison as well and ends at 0.01.
    return zoom > 0 ? zoom : 0.01;
}

clsXML* FirstChild(clsXML* node, const char* name)
{
    // Looks at direct children only and answers the first match, ignoring case; a deeper element
    // of the same name is not found.
    const auto& children = node->Children();
    for (int i = 0; i < children.Count(); ++i) {
        clsXML* child = children.Item(i);
        if (child && child->Name().CompareNoCase(name) == 0) return child;
    }
    return nullptr;
}

clsXML* FindModule(clsXML* node, const clsString& name)
{
    // The node itself is tested before its children, so an outer match wins over one nested in it.
    // Only the Name attribute is compared, ignoring case; the element's own name plays no part.
    if (node->Attribute("Name").CompareNoCase(name) == 0) return node;
    const auto& children = node->Children();
    for (int i = 0; i < children.Count(); ++i)
        if (clsXML* child = children.Item(i))
            if (clsXML* found = FindModule(child, name)) return found;
    return nullptr;
}

} // namespace

bool TQuilPrinter::ExportConfiguration(clsXML* root, const clsString& name)
{
    if (!root) return false;
    // An existing Module is reused and takes the new name, so exporting again into the same tree
    // adds no second one. A failure further down leaves in the tree what was written before it.
    clsXML* module = FirstChild(root, "Module");
    if (!module) module = root->AddElement("Module");
    if (!module) return false;
    module->SetAttribute("Name", name);

    clsXML* page = module->Child("Page", true);
    if (!page) return false;
    page->SetChildText("Orientation", DecimalText(PageOrientation));
    // Width and height go out in portrait position whatever the orientation: a landscape A4 sheet
    // is still 2100 by 2970, and the Orientation element alone tells the two apart.
    page->SetChildText("Width", DecimalText(PageWidthDmm));
    page->SetChildText("Height", DecimalText(PageHeightDmm));
    page->SetChildText("LeftMargin", DecimalText(PageLeftMargin));
    page->SetChildText("RightMargin", DecimalText(PageRightMargin));
    page->SetChildText("TopMargin", DecimalText(PageTopMargin));
    page->SetChildText("BottomMargin", DecimalText(PageBottomMargin));
    page->SetChildText("AutoZoom", FAutoZoom ? "S\xEC" : "No");
    page->SetChildText("ZoomWidth", ZoomText(FPageZoomWidth));
    page->SetChildText("ZoomHeight", ZoomText(FPageZoomHeight));
    page->SetChildText("VerticalBands", DecimalText(PageVerticalBands));
    page->SetChildText("VerticalBandDmm", DecimalText(PageVerticalBandDmm));
    page->SetChildText("PageFrame", DecimalText(FPageFrame));

    clsXML* styles = module->Child("Styles", true);
    if (!styles) return false;
    // The first style that fails ends the export, before any parameter is written.
    for (int i = 0; i < FStyles.Count(); ++i)
        if (const TQuilStyle* style = FStyles.Item(i))
            if (!style->ExportConfiguration(styles)) return false;

    clsXML* parameters = module->Child("Parameters", true);
    if (!parameters) return false;
    for (int i = 0; i < FParameters.Count(); ++i) {
        const clsString key = FParameters.KeyAt(i);
        if (key.IsEmpty()) continue; // no element can carry it
        // A direct child by name: a "/" in a parameter name is not a path.
        clsXML* element = FirstChild(parameters, key.c_str());
        // An element already there under this name gets the new text, so a repeated export leaves
        // no duplicate beside it.
        if (element) element->SetText(FParameters.ValueAt(i));
        else if (!parameters->AddTextElement(key, FParameters.ValueAt(i))) return false;
    }
    return true;
}

bool TQuilPrinter::LoadConfiguration(clsXML* root, const clsString& name)
{
    // Clearing comes before any check, so a load that fails has already dropped the old parameters
    // and styles, while the page values stay as they were.
    ClearParameters();
    ClearStyles();
    if (!root) return false;
    clsXML* first = FirstChild(root, "Module");
    // The search goes down from the first Module under the root and can answer a nested one;
    // siblings of that first Module are not searched.
    clsXML* module = first ? FindModule(first, name) : nullptr;
    if (!module) return false;

    if (clsXML* page = FirstChild(module, "Page")) {
        // The fallback serves only a missing element. One that is present is parsed with 0
        // instead, which is why width and height are checked again after reading.
        auto value = [page](const char* element, int fallback) {
            clsXML* child = FirstChild(page, element);
            return child ? LeadingInt(child->Text(), 0) : fallback;
        };
        PageOrientation = value("Orientation", 0);
        PageWidthDmm = value("Width", 2100);
        PageHeightDmm = value("Height", 2970);
        PageLeftMargin = value("LeftMargin", 50);
        PageRightMargin = value("RightMargin", 50);
        PageTopMargin = value("TopMargin", 50);
        PageBottomMargin = value("BottomMargin", 50);
        // A sheet of no size cannot be laid out; it keeps the A4 default.
        if (PageWidthDmm <= 0) PageWidthDmm = 2100;
        if (PageHeightDmm <= 0) PageHeightDmm = 2970;
        clsXML* autoZoom = FirstChild(page, "AutoZoom");
        FAutoZoom = autoZoom ? autoZoom->Text().ToBool(false) : false;
        clsXML* zoomWidth = FirstChild(page, "ZoomWidth");
        // The zoom fields are assigned directly and not through their setters, so these lines ask
        // for no repaint; ZoomFromText keeps the factor above 0 in place of the setters' clamp.
        FPageZoomWidth = zoomWidth ? ZoomFromText(zoomWidth->Text()) : 1.0;
        clsXML* zoomHeight = FirstChild(page, "ZoomHeight");
        FPageZoomHeight = zoomHeight ? ZoomFromText(zoomHeight->Text()) : 1.0;
        PageVerticalBands = value("VerticalBands", 0);
        PageVerticalBandDmm = value("VerticalBandDmm", 0);
        FPageFrame = value("PageFrame", 0);
    }

    if (clsXML* styles = FirstChild(module, "Styles")) {
        const auto& children = styles->Children();
        // The index CreateStyle returns is not used, so a child that yields no style does not stop
        // the load.
        for (int i = 0; i < children.Count(); ++i)
            if (clsXML* child = children.Item(i)) CreateStyle(child);
    }

    if (clsXML* parameters = FirstChild(module, "Parameters")) {
        const auto& children = parameters->Children();
        // Mirrors the export: the element's name is the parameter's name and its text the value.
        // The answer of SetVarStr is ignored, so one refused entry does not hold up the rest.
        for (int i = 0; i < children.Count(); ++i)
            if (clsXML* child = children.Item(i)) SetVarStr(child->Name(), child->Text());
    }
    // Missing sections are no failure: without Page the current page values stay, and without
    // Styles or Parameters nothing is added after the clearing above.
    return true;
}
