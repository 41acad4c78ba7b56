// Nómina 1.2 (prefix nomina12): a payroll receipt inside a CFDI 4.0 document. SetNomina12 appends a
// Nómina with its six empty levels and makes it current; every other builder works on the current
// (newest) Nómina. The issuer, the receiver and the perceptions and deductions containers are
// replaced whole where they stand, so what was added to them before is dropped; the entries are
// added to their level at the place the schema gives them. Levels still empty when the document
// is sealed are taken out then (FinalCleanup), the receiver excepted.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

using timbrado::TimbradoBase;

// No once-only rule: each call starts another Nómina.
void SetNomina12(TimbradoBase& doc, std::string_view TipoNomina, std::string_view FechaPago,
                 std::string_view FechaInicialPago, std::string_view FechaFinalPago,
                 std::string_view NumDiasPagados, std::string_view TotalPercepciones,
                 std::string_view TotalDeducciones, std::string_view TotalOtrosPagos);
// With a nomina12:EntidadSNCF when OrigenRecurso or MontoRecursoPropio is given.
void Nomina12SetEmisor(TimbradoBase& doc, std::string_view Curp, std::string_view RegistroPatronal,
                       std::string_view RfcPatronOrigen, std::string_view OrigenRecurso,
                       std::string_view MontoRecursoPropio);
void Nomina12SetReceptor(TimbradoBase& doc, std::string_view Curp, std::string_view NumSeguridadSocial,
                         std::string_view FechaInicioRelLaboral, std::string_view Antiguedad,
                         std::string_view TipoContrato, std::string_view Sindicalizado,
                         std::string_view TipoJornada, std::string_view TipoRegimen,
                         std::string_view NumEmpleado, std::string_view Departamento,
                         std::string_view Puesto, std::string_view RiesgoPuesto,
                         std::string_view PeriodicidadPago, std::string_view Banco,
                         std::string_view CuentaBancaria, std::string_view SalarioBaseCotApor,
                         std::string_view SalarioDiarioIntegrado, std::string_view ClaveEntFed);
void Nomina12AddSubContratacion(TimbradoBase& doc, std::string_view RfcLabora,
                                std::string_view PorcentajeTiempo);

void Nomina12SetPercepciones(TimbradoBase& doc, std::string_view TotalSueldos,
                             std::string_view TotalSeparacionIndemnizacion,
                             std::string_view TotalJubilacionPensionRetiro,
                             std::string_view TotalGravado, std::string_view TotalExento);
// The perception's own values, then those of its nomina12:HorasExtra and of its
// nomina12:AccionesOTitulos, which stands first in the element.
void Nomina12AddPercepcion(TimbradoBase& doc, std::string_view TipoPercepcion, std::string_view Clave,
                           std::string_view Concepto, std::string_view ImporteGravado,
                           std::string_view ImporteExento, std::string_view Dias,
                           std::string_view TipoHoras, std::string_view HorasExtra,
                           std::string_view ImportePagado, std::string_view ValorMercado,
                           std::string_view PrecioAlOtorgarse);
// Each call adds one more, whatever the name says.
void Nomina12SetJubilacionPensionRetiro(TimbradoBase& doc, std::string_view TotalUnaExhibicion,
                                        std::string_view TotalParcialidad, std::string_view MontoDiario,
                                        std::string_view IngresoAcumulable,
                                        std::string_view IngresoNoAcumulable);
void Nomina12SetSeparacionIndemnizacion(TimbradoBase& doc, std::string_view TotalPagado,
                                        std::string_view NumAnosServicio,
                                        std::string_view UltimoSueldoMensOrd,
                                        std::string_view IngresoAcumulable,
                                        std::string_view IngresoNoAcumulable);
void Nomina12SetDeducciones(TimbradoBase& doc, std::string_view TotalOtrasDeducciones,
                            std::string_view TotalImpuestosRetenidos);
void Nomina12AddDeduccion(TimbradoBase& doc, std::string_view TipoDeduccion, std::string_view Clave,
                          std::string_view Concepto, std::string_view Importe);
// The other payment's values, then those of its nomina12:CompensacionSaldosAFavor and of its
// nomina12:SubsidioAlEmpleo, which stands first in the element.
void Nomina12AddOtroPago(TimbradoBase& doc, std::string_view TipoOtroPago, std::string_view Clave,
                         std::string_view Concepto, std::string_view Importe,
                         std::string_view SaldoAFavor, std::string_view Ano,
                         std::string_view RemanenteSalFav, std::string_view SubsidioCausado);
void Nomina12AddIncapacidad(TimbradoBase& doc, std::string_view DiasIncapacidad,
                            std::string_view TipoIncapacidad, std::string_view ImporteMonetario);

}  // namespace flnx::complements
