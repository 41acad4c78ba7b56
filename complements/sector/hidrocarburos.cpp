/*
 * Builds the two hydrocarbon complements from tables of Builder rows, which the public functions
 * fill with their arguments in the order they are declared. A gceh:GastosHidrocarburos root can
 * also carry the first expense, and every expense can carry a related document. The current
 * expense, activity, sub-activity, cost centre and reservoir are kept in CfdiDocument cursors, and
 * each deeper builder refuses unless the cursors on its path are set. A new expense, activity or
 * cost centre clears the cursors below it, so calls must go down one path at a time. An
 * ieeh:IngresosHidrocarburos root can hold a first related document, and later calls append more
 * documents to the first root.
 */
#include "complements/sector/hidrocarburos.h"

#include "document/builder_kit.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

// Gastos Hidrocarburos 1.0

constexpr std::string_view kGcehRoot = "gceh:GastosHidrocarburos";
// Locators for the node last made at each level of the expense tree. The checks below refuse when
// one is unset, and the builders use them as parents.
constexpr auto kErogacion = At<&CfdiDocument::CurrentGcehErogacion>;
constexpr auto kActividades = At<&CfdiDocument::CurrentGcehActividades>;
constexpr auto kSubActividades = At<&CfdiDocument::CurrentGcehSubActividades>;
constexpr auto kCentroCostos = At<&CfdiDocument::CurrentGcehCentroCostos>;
constexpr auto kYacimientos = At<&CfdiDocument::CurrentGcehYacimientos>;

// A related document goes inside the current expense, so both the root and that expense must
// already exist.
constexpr Check kDocumentoChecks[] = {
    RefuseIfMissing(kGcehRoot, "(gceh10AddDocumentoRelacionado) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"),
    RefuseIfUnset(kErogacion, "(gceh10AddDocumentoRelacionado) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion")};
// Indices count within the document's own arguments. Called directly, they start at 0. Coming from
// an expense, they arrive after the expense's three values through subspan(3).
constexpr Attr kDocumentoAttrs[] = {
    FromArg("OrigenErogacion", 0),              FromArg("FolioFiscalVinculado", 1),
    FromArg("RFCProveedor", 2),                 FromArg("MontoTotalIVA", 3),
    FromArg("MontoRetencionISR", 4),            FromArg("MontoRetencionIVA", 5),
    FromArg("MontoRetencionOtrosImpuestos", 6), FromArg("NumeroPedimentoVinculado", 7),
    FromArg("ClavePedimentoVinculado", 8),      FromArg("ClavePagoPedimentoVinculado", 9),
    FromArg("MontoIVAPedimento", 10),           FromArg("OtrosImpuestosPagadosPedimento", 11),
    FromArg("FechaFolioFiscalVinculado", 12),   FromArg("Mes", 13),
    FromArg("MontoTotalErogaciones", 14)};
// Siblings the new document is placed before, which keeps it ahead of any activities and cost
// centres the expense already holds.
constexpr std::string_view kAfterDocumento[] = {"gceh:Actividades", "gceh:CentroCostos"};
// Has no cursor, so repeated calls add more documents under the same current expense.
constexpr Builder kAddDocumento{
    .name = "gceh10AddDocumentoRelacionado",
    .checks = kDocumentoChecks,
    .prototype = Proto<CfdiPrototype::gceh_DocumentoRelacionado>,
    .parent = kErogacion,
    .attributes = kDocumentoAttrs,
    .before = kAfterDocumento};

// An expense's values: its three attributes, then the fifteen of its related document.
constexpr Attr kExpenseAttrs[] = {FromArg("TipoErogacion", 0), FromArg("MontocuErogacion", 1),
                                  FromArg("Porcentaje", 2)};
// True when any of the fifteen arguments starting at index 3 is given, that is, any
// related-document value.
constexpr Given kExpenseDocument = AnyOf(3, 15);
// Reached only through Apply in ExpenseWithDocument, after the calling builder has checked for the
// root. Its cursor makes the new expense current, and kAddDocumento then uses that cursor as its
// parent.
constexpr Builder kExpense{
    .name = "gceh10AddErogacion",
    .prototype = Proto<CfdiPrototype::gceh_Erogacion>,
    .parent = First<"gceh:GastosHidrocarburos">,
    .attributes = kExpenseAttrs,
    .cursor = Ref<&CfdiDocument::CurrentGcehErogacion>};

// The expense, made current, and its related document when one of its values is given.
void ExpenseWithDocument(TimbradoBase& doc, Args expense) {
  // Must run first, because kAddDocumento's parent is the cursor this call sets.
  Apply(doc, kExpense, expense);
  // For example, with only OrigenErogacion given, expense[3] is set, so a document is made with
  // that value as its first attribute.
  if (AnyGiven(expense, kExpenseDocument))
    Apply(doc, kAddDocumento, expense.subspan(3));
  else
    doc.Log.Log2("Info", "DocumentoRelacionado.Data.Input.Empty");
}

// The root's two arguments take indices 0 and 1, so the expense values start at 2. In
// SetGastosHidrocarburos10, TipoErogacion is args[2] and OrigenErogacion is args[5].
constexpr int kFirstExpenseArg = 2;
constexpr std::string_view kDocumentoWithoutExpense =
    "(SetGastosHidrocarburos10) Operacion descartada. Se especifico informacion de DocumentoRelacionado pero no de Erogacion";

// The root first; its optional expense is decided afterwards, so a refusal for related-document
// values without an expense leaves the root in place.
void RootWithFirstExpense(TimbradoBase& doc, const Builder& row, Args args) {
  // Creates the root with NumeroContrato and AreaContractual under the live complement, before any
  // expense value is looked at.
  Apply(doc, row, args);
  const Args expense = args.subspan(kFirstExpenseArg);
  // None of the three expense attributes is given (indices 2 to 4 of the call). Either nothing is
  // left to build, or document values have no expense to hold them.
  if (!AnyGiven(expense, AnyOf(0, 3))) {
    // Refuses instead of making a document that has no expense to hold it.
    if (AnyGiven(expense, kExpenseDocument)) return Refuse(doc, kDocumentoWithoutExpense);
    doc.Log.Log2("Info", "Erogacion.Data.Input.Empty");
    return;
  }
  // Expense values are present, so this passes on the same 18-argument layout that
  // gceh10AddErogacion takes.
  ExpenseWithDocument(doc, expense);
}

// Allows only one gceh root per document.
constexpr Check kSetGastosChecks[] = {RefuseIfExists(
    kGcehRoot, "(SetGastosHidrocarburos10) Operacion descartada. Solo 1 complemento gceh:GastosHidrocarburos10 es permitido")};
constexpr Attr kGastosRootAttrs[] = {FromArg("NumeroContrato", 0), FromArg("AreaContractual", 1)};
// The declares entry adds the gceh prefix with its namespace and schema location. The hook makes
// the root itself through Apply and then handles the optional first expense.
constexpr Builder kSetGastos{
    .name = "SetGastosHidrocarburos10",
    .checks = kSetGastosChecks,
    .prototype = Proto<CfdiPrototype::gceh_GastosHidrocarburos>,
    .parent = LiveComplemento,
    .declares = {"gceh", "/GastosHidrocarburos10",
                 "/sitio_internet/cfd/GastosHidrocarburos10/GastosHidrocarburos10.xsd"},
    .attributes = kGastosRootAttrs,
    .hook = RootWithFirstExpense};

// A new expense starts a new path down the tree: the lower levels of the previous one are out
// of reach.
void NewExpense(TimbradoBase& doc, const Builder& row, Args args) {
  // The new expense becomes current before the lower cursors are cleared. A following
  // gceh10AddActividades or gceh10AddCentroCostos therefore attaches to it, while the lower levels
  // must be started again.
  ExpenseWithDocument(doc, args);
  // Each NodeRef gives a cursor slot, which is assigned empty. RefuseIfUnset checks on those
  // cursors then refuse until that level is made again under the new expense.
  for (NodeRef cleared : row.clear) cleared(doc) = {};
}

constexpr Check kErogacionChecks[] = {RefuseIfMissing(
    kGcehRoot, "(GastosHidrocarburos10AddErogacion) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10")};
// Tareas and Pozos have no cursor, so these are all four levels below an expense that keep one.
constexpr NodeRef kBelowErogacion[] = {
    Ref<&CfdiDocument::CurrentGcehActividades>, Ref<&CfdiDocument::CurrentGcehSubActividades>,
    Ref<&CfdiDocument::CurrentGcehCentroCostos>, Ref<&CfdiDocument::CurrentGcehYacimientos>};
// Has no prototype or attributes; only the checks, the clear list and the hook act. The hook
// builds the expense through kExpense and passes all the arguments on.
constexpr Builder kAddErogacion{
    .name = "gceh10AddErogacion",
    .operation = "GastosHidrocarburos10AddErogacion",
    .checks = kErogacionChecks,
    .clear = kBelowErogacion,
    .hook = NewExpense};

constexpr Check kActividadesChecks[] = {
    RefuseIfMissing(kGcehRoot, "(gceh10AddActividades) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"),
    RefuseIfUnset(kErogacion, "(gceh10AddActividades) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion")};
constexpr Attr kActividadesAttrs[] = {FromArg("ActividadRelacionada", 0)};
// Within an expense, activities go before cost centres, and documents go before both.
constexpr std::string_view kAfterActividades[] = {"gceh:CentroCostos"};
// A new activity clears the current sub-activity, so tasks cannot land under a sub-activity of an
// earlier activity.
constexpr NodeRef kBelowActividades[] = {Ref<&CfdiDocument::CurrentGcehSubActividades>};
constexpr Builder kAddActividades{
    .name = "gceh10AddActividades",
    .checks = kActividadesChecks,
    .prototype = Proto<CfdiPrototype::gceh_Actividades>,
    .parent = kErogacion,
    .attributes = kActividadesAttrs,
    .before = kAfterActividades,
    .cursor = Ref<&CfdiDocument::CurrentGcehActividades>,
    .clear = kBelowActividades};

// Each deeper level checks every cursor on its path, from the root down.
constexpr Check kSubActividadesChecks[] = {
    RefuseIfMissing(kGcehRoot, "(gceh10AddSubActividades) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"),
    RefuseIfUnset(kErogacion, "(gceh10AddSubActividades) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion"),
    RefuseIfUnset(kActividades, "(gceh10AddSubActividades) Operacion descartada. No se ha llamado al metodo gceh10AddActividades")};
constexpr Attr kSubActividadesAttrs[] = {FromArg("SubActividadRelacionada", 0)};
constexpr Builder kAddSubActividades{
    .name = "gceh10AddSubActividades",
    .checks = kSubActividadesChecks,
    .prototype = Proto<CfdiPrototype::gceh_SubActividades>,
    .parent = kActividades,
    .attributes = kSubActividadesAttrs,
    .cursor = Ref<&CfdiDocument::CurrentGcehSubActividades>};

// Four checks, one for each level from the root down to the sub-activity.
constexpr Check kTareasChecks[] = {
    RefuseIfMissing(kGcehRoot, "(gceh10AddTareas) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"),
    RefuseIfUnset(kErogacion, "(gceh10AddTareas) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion"),
    RefuseIfUnset(kActividades, "(gceh10AddTareas) Operacion descartada. No se ha llamado al metodo gceh10AddActividades"),
    RefuseIfUnset(kSubActividades, "(gceh10AddTareas) Operacion descartada. No se ha llamado al metodo gceh10AddSubActividades")};
constexpr Attr kTareasAttrs[] = {FromArg("TareaRelacionada", 0)};
// Has no cursor or clear list: tasks are leaves, and repeated calls add siblings under the current
// sub-activity.
constexpr Builder kAddTareas{
    .name = "gceh10AddTareas",
    .checks = kTareasChecks,
    .prototype = Proto<CfdiPrototype::gceh_Tareas>,
    .parent = kSubActividades,
    .attributes = kTareasAttrs};

constexpr Check kCentroCostosChecks[] = {
    RefuseIfMissing(kGcehRoot, "(gceh10AddCentroCostos) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"),
    RefuseIfUnset(kErogacion, "(gceh10AddCentroCostos) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion")};
constexpr Attr kCentroCostosAttrs[] = {FromArg("Campo", 0)};
// A new cost centre clears the current reservoir, so wells need a reservoir made under this cost
// centre.
constexpr NodeRef kBelowCentroCostos[] = {Ref<&CfdiDocument::CurrentGcehYacimientos>};
constexpr Builder kAddCentroCostos{
    .name = "gceh10AddCentroCostos",
    .checks = kCentroCostosChecks,
    .prototype = Proto<CfdiPrototype::gceh_CentroCostos>,
    .parent = kErogacion,
    .attributes = kCentroCostosAttrs,
    .cursor = Ref<&CfdiDocument::CurrentGcehCentroCostos>,
    .clear = kBelowCentroCostos};

constexpr Check kYacimientosChecks[] = {
    RefuseIfMissing(kGcehRoot, "(gceh10AddYacimientos) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"),
    RefuseIfUnset(kErogacion, "(gceh10AddYacimientos) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion"),
    RefuseIfUnset(kCentroCostos, "(gceh10AddYacimientos) Operacion descartada. No se ha llamado al metodo gceh10AddCentroCostos")};
constexpr Attr kYacimientosAttrs[] = {FromArg("Yacimiento", 0)};
// Its parent is the current cost centre, and its cursor is the parent that kAddPozos uses.
constexpr Builder kAddYacimientos{
    .name = "gceh10AddYacimientos",
    .checks = kYacimientosChecks,
    .prototype = Proto<CfdiPrototype::gceh_Yacimientos>,
    .parent = kCentroCostos,
    .attributes = kYacimientosAttrs,
    .cursor = Ref<&CfdiDocument::CurrentGcehYacimientos>};

constexpr Check kPozosChecks[] = {
    RefuseIfMissing(kGcehRoot, "(gceh10AddPozos) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"),
    RefuseIfUnset(kErogacion, "(gceh10AddPozos) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion"),
    RefuseIfUnset(kCentroCostos, "(gceh10AddPozos) Operacion descartada. No se ha llamado al metodo gceh10AddCentroCostos"),
    RefuseIfUnset(kYacimientos, "(gceh10AddPozos) Operacion descartada. No se ha llamado al metodo gceh10AddYacimientos")};
constexpr Attr kPozosAttrs[] = {FromArg("Pozo", 0)};
// Like tasks, wells are leaves, and each call adds another one under the current reservoir.
constexpr Builder kAddPozos{
    .name = "gceh10AddPozos",
    .checks = kPozosChecks,
    .prototype = Proto<CfdiPrototype::gceh_Pozos>,
    .parent = kYacimientos,
    .attributes = kPozosAttrs};

// Ingresos Hidrocarburos 1.0

constexpr std::string_view kIeehRoot = "ieeh:IngresosHidrocarburos";

// Allows only one ieeh root per document.
constexpr Check kSetIngresosChecks[] = {RefuseIfExists(
    kIeehRoot, "(SetIngresosHidrocarburos10) Operacion descartada. Solo 1 complemento ieeh:IngresosHidrocarburos es permitido")};
constexpr Attr kIngresosRootAttrs[] = {FromArg("NumeroContrato", 0),
                                       FromArg("ContraprestacionPagadaOperador", 1),
                                       FromArg("Porcentaje", 2)};
// Arguments 3 to 5 of SetIngresosHidrocarburos10 fill the optional first related document.
constexpr Attr kFirstIngresoDocumento[] = {FromArg("FolioFiscalVinculado", 3),
                                           FromArg("FechaFolioFiscalVinculado", 4), FromArg("Mes", 5)};
// Made only when any of those three arguments is given. With all three empty, the root gets no
// document.
constexpr Child kIngresosChildren[] = {{.prototype = Proto<CfdiPrototype::ieeh_DocumentoRelacionado>,
                                        .attributes = kFirstIngresoDocumento,
                                        .when = AnyOf(3, 3)}};
// The first document is described as data rather than built by a hook, so this builder has no
// hook, unlike kSetGastos.
constexpr Builder kSetIngresos{
    .name = "SetIngresosHidrocarburos10",
    .checks = kSetIngresosChecks,
    .prototype = Proto<CfdiPrototype::ieeh_IngresosHidrocarburos>,
    .parent = LiveComplemento,
    .declares = {"ieeh", "/IngresosHidrocarburos10",
                 "/sitio_internet/cfd/IngresosHidrocarburos10/IngresosHidrocarburos.xsd"},
    .attributes = kIngresosRootAttrs,
    .children = kIngresosChildren};

constexpr Check kIngresoDocumentoChecks[] = {RefuseIfMissing(
    kIeehRoot, "(ieeh10AddDocumentoRelacionado) Operacion descartada. No se ha llamado al metodo SetIngresosHidrocarburos10")};
constexpr Attr kIngresoDocumentoAttrs[] = {FromArg("FolioFiscalVinculado", 0),
                                           FromArg("FechaFolioFiscalVinculado", 1), FromArg("Mes", 2)};
// Its parent is the first ieeh root rather than a cursor, so each call appends another document
// there.
constexpr Builder kAddIngresoDocumento{
    .name = "ieeh10AddDocumentoRelacionado",
    .checks = kIngresoDocumentoChecks,
    .prototype = Proto<CfdiPrototype::ieeh_DocumentoRelacionado>,
    .parent = First<"ieeh:IngresosHidrocarburos">,
    .attributes = kIngresoDocumentoAttrs};

}  // namespace

// The argument order is the index space the builders use: 0 to 1 for the root, 2 to 4 for the
// expense, 5 to 19 for the document.
void SetGastosHidrocarburos10(
    TimbradoBase& doc, std::string_view NumeroContrato, std::string_view AreaContractual,
    std::string_view TipoErogacion, std::string_view MontocuErogacion, std::string_view Porcentaje,
    std::string_view OrigenErogacion, std::string_view FolioFiscalVinculado,
    std::string_view RFCProveedor, std::string_view MontoTotalIVA,
    std::string_view MontoRetencionISR, std::string_view MontoRetencionIVA,
    std::string_view MontoRetencionOtrosImpuestos, std::string_view NumeroPedimentoVinculado,
    std::string_view ClavePedimentoVinculado, std::string_view ClavePagoPedimentoVinculado,
    std::string_view MontoIVAPedimento, std::string_view OtrosImpuestosPagadosPedimento,
    std::string_view FechaFolioFiscalVinculado, std::string_view Mes,
    std::string_view MontoTotalErogaciones) {
  Build(doc, kSetGastos,
        {NumeroContrato, AreaContractual, TipoErogacion, MontocuErogacion, Porcentaje,
         OrigenErogacion, FolioFiscalVinculado, RFCProveedor, MontoTotalIVA, MontoRetencionISR,
         MontoRetencionIVA, MontoRetencionOtrosImpuestos, NumeroPedimentoVinculado,
         ClavePedimentoVinculado, ClavePagoPedimentoVinculado, MontoIVAPedimento,
         OtrosImpuestosPagadosPedimento, FechaFolioFiscalVinculado, Mes, MontoTotalErogaciones});
}

void gceh10AddErogacion(
    TimbradoBase& doc, std::string_view TipoErogacion, std::string_view MontocuErogacion,
    std::string_view Porcentaje, std::string_view OrigenErogacion,
    std::string_view FolioFiscalVinculado, std::string_view RFCProveedor,
    std::string_view MontoTotalIVA, std::string_view MontoRetencionISR,
    std::string_view MontoRetencionIVA, std::string_view MontoRetencionOtrosImpuestos,
    std::string_view NumeroPedimentoVinculado, std::string_view ClavePedimentoVinculado,
    std::string_view ClavePagoPedimentoVinculado, std::string_view MontoIVAPedimento,
    std::string_view OtrosImpuestosPagadosPedimento, std::string_view FechaFolioFiscalVinculado,
    std::string_view Mes, std::string_view MontoTotalErogaciones) {
  // Indices 0 to 2 are the expense and 3 to 17 the document, matching how ExpenseWithDocument
  // splits them.
  Build(doc, kAddErogacion,
        {TipoErogacion, MontocuErogacion, Porcentaje, OrigenErogacion, FolioFiscalVinculado,
         RFCProveedor, MontoTotalIVA, MontoRetencionISR, MontoRetencionIVA,
         MontoRetencionOtrosImpuestos, NumeroPedimentoVinculado, ClavePedimentoVinculado,
         ClavePagoPedimentoVinculado, MontoIVAPedimento, OtrosImpuestosPagadosPedimento,
         FechaFolioFiscalVinculado, Mes, MontoTotalErogaciones});
}

void gceh10AddDocumentoRelacionado(
    TimbradoBase& doc, std::string_view OrigenErogacion, std::string_view FolioFiscalVinculado,
    std::string_view RFCProveedor, std::string_view MontoTotalIVA,
    std::string_view MontoRetencionISR, std::string_view MontoRetencionIVA,
    std::string_view MontoRetencionOtrosImpuestos, std::string_view NumeroPedimentoVinculado,
    std::string_view ClavePedimentoVinculado, std::string_view ClavePagoPedimentoVinculado,
    std::string_view MontoIVAPedimento, std::string_view OtrosImpuestosPagadosPedimento,
    std::string_view FechaFolioFiscalVinculado, std::string_view Mes,
    std::string_view MontoTotalErogaciones) {
  // Passed on unchanged, so OrigenErogacion is index 0, as kDocumentoAttrs expects.
  Build(doc, kAddDocumento,
        {OrigenErogacion, FolioFiscalVinculado, RFCProveedor, MontoTotalIVA, MontoRetencionISR,
         MontoRetencionIVA, MontoRetencionOtrosImpuestos, NumeroPedimentoVinculado,
         ClavePedimentoVinculado, ClavePagoPedimentoVinculado, MontoIVAPedimento,
         OtrosImpuestosPagadosPedimento, FechaFolioFiscalVinculado, Mes, MontoTotalErogaciones});
}

void gceh10AddActividades(TimbradoBase& doc, std::string_view ActividadRelacionada) {
  Build(doc, kAddActividades, {ActividadRelacionada});
}

void gceh10AddSubActividades(TimbradoBase& doc, std::string_view SubActividadRelacionada) {
  Build(doc, kAddSubActividades, {SubActividadRelacionada});
}

void gceh10AddTareas(TimbradoBase& doc, std::string_view TareaRelacionada) {
  Build(doc, kAddTareas, {TareaRelacionada});
}

void gceh10AddCentroCostos(TimbradoBase& doc, std::string_view Campo) {
  Build(doc, kAddCentroCostos, {Campo});
}

void gceh10AddYacimientos(TimbradoBase& doc, std::string_view Yacimiento) {
  Build(doc, kAddYacimientos, {Yacimiento});
}

void gceh10AddPozos(TimbradoBase& doc, std::string_view Pozo) { Build(doc, kAddPozos, {Pozo}); }

void SetIngresosHidrocarburos10(TimbradoBase& doc, std::string_view NumeroContrato,
                                std::string_view ContraprestacionPagadaOperador,
                                std::string_view Porcentaje, std::string_view FolioFiscalVinculado,
                                std::string_view FechaFolioFiscalVinculado, std::string_view Mes) {
  // Indices 0 to 2 are the root's attributes and 3 to 5 the optional first related document.
  Build(doc, kSetIngresos,
        {NumeroContrato, ContraprestacionPagadaOperador, Porcentaje, FolioFiscalVinculado,
         FechaFolioFiscalVinculado, Mes});
}

void ieeh10AddDocumentoRelacionado(TimbradoBase& doc, std::string_view FolioFiscalVinculado,
                                   std::string_view FechaFolioFiscalVinculado,
                                   std::string_view Mes) {
  // Each call adds one more document under the root and needs no cursor.
  Build(doc, kAddIngresoDocumento, {FolioFiscalVinculado, FechaFolioFiscalVinculado, Mes});
}

}  // namespace flnx::complements
