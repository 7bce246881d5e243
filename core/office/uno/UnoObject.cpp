// Office objects (document, sheet, range, cell) and the attached office,
// called through the office's interfaces.
#include "UnoOffice.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XActionLockable.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/reflection/XIdlReflection.hpp>
#include <com/sun/star/reflection/theCoreReflection.hpp>
#include <com/sun/star/script/Converter.hpp>
#include <com/sun/star/sheet/XCellAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XSheetPageBreak.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <cppu/unotype.hxx>

using namespace css;
using uno::Any;
using uno::Sequence;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

// Extracting into the base uno::Exception also works for the exceptions derived from it, so one
// branch serves them all. Many arrive with an empty message, above all when the bridge is torn
// down; the type name then stands in, for example "com.sun.star.lang.DisposedException".
std::string UnoText(const Any& caught) {
    uno::Exception e;
    if ((caught >>= e) && !e.Message.isEmpty()) return U8(e.Message);
    return U8(caught.getValueTypeName());
}

// Unlike UnoText, the type name is kept even when there is a message, because a UNO message alone
// often does not tell what kind of failure it was. The result reads "sentence: type: message", or
// "sentence: type" when the message is empty.
std::string UnoFailure(const Any& caught) {
    std::string text = _("LibreOffice сообщил об ошибке") + ": " + U8(caught.getValueTypeName());
    uno::Exception e;
    if ((caught >>= e) && !e.Message.isEmpty()) text += ": " + U8(e.Message);
    return text;
}

// Lost is a one-way flag: once set, the answer is false without another call. TUnoBridge::Connect
// relies on this to choose between handing out its present app and dropping the connection to make
// a new one.
bool TUnoConnection::Probe() {
    if (Lost) return false;
    // Must stay in scope for the whole remote call. If the office does not answer, the watch
    // disposes the bridge, and the blocked call then ends in a UNO exception, which is caught
    // below.
    TWatchedCall watched(*Watch);
    try {
        // The result is discarded; only the round trip to the office matters.
        Context->getServiceManager();
        return true;
    } catch (const uno::Exception&) {
        Lost = true;
        return false;
    }
}

// Marks the connection lost before building the text, so a later Probe fails at once and does not
// wait on a dead office.
std::string TUnoConnection::LostMessage(const Any& caught) {
    Lost = true;
    std::string sentence = _("Связь с LibreOffice потеряна");
    if (Watch->Cause() == TOfficeWatch::TCause::Hung)
        sentence = (Watch->WatchesOwnOffice() ? _("LibreOffice не ответил вовремя и был остановлен")
                                              : _("LibreOffice не ответил вовремя, связь с ним разорвана")) +
                   " (" + std::to_string((Watch->CallTimeoutMs() + 999) / 1000) + " s)";
    return sentence + ": " + UnoText(caught);
}

// The C++ type of the value decides the UNO type inside the Any, and SetProperty later compares
// that type with the property's. An unset value becomes a void Any. A uint8_t becomes UNO's signed
// byte with the same bits, so 200 travels as -56.
Any OfficeValueToAny(const TOfficeValue& v) {
    return std::visit(
        [](const auto& x) -> Any {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return Any();
            else if constexpr (std::is_same_v<T, bool>)
                return Any(x);
            else if constexpr (std::is_same_v<T, uint8_t>)
                return Any(sal_Int8(x));
            else if constexpr (std::is_same_v<T, std::string>)
                return Any(OU(x));
            else
                return Any(x);
        },
        v);
}

// Cells take numbers as double and everything else as text.
Any VariantToAny(const Variant& v) {
    // Widened because cell data knows no integer type: 7 is sent as 7.0.
    if (const auto* i = std::get_if<int32_t>(&v)) return Any(double(*i));
    if (const auto* d = std::get_if<double>(&v)) return Any(*d);
    // A date goes in as its day count, not as text, so the cell can be calculated with; how it
    // looks is left to the cell's number format.
    if (const auto* t = std::get_if<TVarDate>(&v)) return Any(t->Days);
    // Whatever was not matched above is sent as a string. The office stores strings in a data
    // array as they are, so "12" stays text here.
    return Any(OU(VarToStr(v)));
}

namespace {

Sequence<beans::PropertyValue> ToSequence(const TPropertyValues& props) {
    Sequence<beans::PropertyValue> seq(sal_Int32(props.size()));
    // getArray makes the sequence's buffer unshared and returns a pointer to it. It is fetched
    // once, after the size is fixed; a later realloc would invalidate it.
    auto* out = seq.getArray();
    for (size_t i = 0; i < props.size(); ++i) {
        out[i].Name = OU(props[i].Name);
        out[i].Value = OfficeValueToAny(props[i].Value);
    }
    return seq;
}

// Indices count from zero and the end is inclusive: A1:C5 on the first sheet is sheet 0, columns 0
// to 2, rows 0 to 4. UNO holds the sheet in 16 bits, hence the narrowing.
table::CellRangeAddress ToUno(const TRangeAddress& a) {
    return table::CellRangeAddress(sal_Int16(a.Sheet), a.StartColumn, a.StartRow, a.EndColumn, a.EndRow);
}

// UNO puts the sheet first, while TCellAddress is filled column, row, sheet (see CellAddress
// below). Going by field name keeps the two orders apart.
table::CellAddress ToUno(const TCellAddress& a) {
    return table::CellAddress(sal_Int16(a.Sheet), a.Column, a.Row);
}

// One wrapper serves every kind of office object. It holds a plain XInterface, and each method
// asks for the interface it needs through As, so a method that does not suit the object fails with
// an exception when called. Wrappers share the connection record, so they still see its Lost flag
// after the bridge has let go of the connection.
class TUnoObject final : public IOfficeObject {
public:
    TUnoObject(TUnoConnectionRef conn, Reference<uno::XInterface> x)
        : FConn(std::move(conn)), FX(std::move(x)) {}

    // An empty reference becomes a null TOfficeRef, never a wrapper around nothing. Callers
    // therefore have to test for null where the office may have no object to give, as with
    // CurrentSelection.
    static TOfficeRef Wrap(const TUnoConnectionRef& conn, const Reference<uno::XInterface>& x) {
        return x.is() ? std::make_shared<TUnoObject>(conn, x) : nullptr;
    }

    // ---- document ----
    bool SupportsService(const std::string& name) override {
        return Call([&] { return As<lang::XServiceInfo>()->supportsService(OU(name)); });
    }
    void Store() override {
        Call([&] { As<frame::XStorable>()->store(); });
    }
    // This also moves the document: a later Store writes to the new URL.
    void StoreAsURL(const std::string& url, const TPropertyValues& props) override {
        Call([&] { As<frame::XStorable>()->storeAsURL(OU(url), ToSequence(props)); });
    }
    void Dispose() override {
        Call([&] {
            // Documents are closed rather than disposed, so that listeners can object. With
            // close(true), a listener that vetoes takes over the duty of closing the document
            // later, and the veto itself arrives as an exception. Objects that cannot be closed
            // are disposed directly.
            Reference<util::XCloseable> closeable(FX, UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
            else
                As<lang::XComponent>()->dispose();
        });
    }
    int32_t SheetCount() override {
        return Call([&] { return Sheets()->getCount(); });
    }
    TOfficeRef SheetByName(const std::string& name) override {
        return Call([&] {
            Reference<container::XNameAccess> sheets(Sheets(), UNO_QUERY_THROW);
            // An unknown name makes getByName throw, so it does not come back as null.
            return Wrap(FConn, Reference<uno::XInterface>(sheets->getByName(OU(name)), UNO_QUERY));
        });
    }
    TOfficeRef SheetByIndex(int32_t index) override {
        return Call(
            [&] { return Wrap(FConn, Reference<uno::XInterface>(Sheets()->getByIndex(index), UNO_QUERY)); });
    }
    TOfficeRef ActiveSheet() override {
        return Call([&] { return Wrap(FConn, View()->getActiveSheet()); });
    }
    void SetActiveSheet(const TOfficeRef& sheet) override {
        // The cast gives null both for a null reference and for an object of another
        // implementation. The test is made inside Call, so this failure takes the same way out as
        // those of the office.
        auto* other = dynamic_cast<TUnoObject*>(sheet.get());
        Call([&] {
            if (!other) throw Exception(_("LibreOffice: нет листа"));
            View()->setActiveSheet(other->As<sheet::XSpreadsheet>());
        });
    }
    TOfficeRef CurrentSelection() override {
        return Call([&] { return Wrap(FConn, As<frame::XModel>()->getCurrentSelection()); });
    }
    void SetWindowVisible(bool visible) override {
        Call([&] { Frame()->getContainerWindow()->setVisible(visible); });
    }
    void SetWindowEnabled(bool enabled) override {
        Call([&] { Frame()->getContainerWindow()->setEnable(enabled); });
    }
    // Action locks are counted: each one added needs its own RemoveActionLock before the document
    // updates again.
    void AddActionLock() override {
        Call([&] { As<document::XActionLockable>()->addActionLock(); });
    }
    void RemoveActionLock() override {
        Call([&] { As<document::XActionLockable>()->removeActionLock(); });
    }
    // Counted as well, and separate from the action locks; pair each call with UnlockControllers.
    void LockControllers() override {
        Call([&] { As<frame::XModel>()->lockControllers(); });
    }
    void UnlockControllers() override {
        Call([&] { As<frame::XModel>()->unlockControllers(); });
    }
    void Dispatch(const std::string& command, const TPropertyValues& props) override {
        Call([&] {
            // The helper is made on the first dispatch and kept with the connection, so later
            // commands save a round trip. A new connection starts without one and cannot reuse a
            // helper from a dead bridge.
            if (!FConn->Dispatcher.is()) FConn->Dispatcher = frame::DispatchHelper::create(FConn->Context);
            // Commands go to the document's own frame; the empty target name and zero search flags
            // passed below keep them from looking for another.
            Reference<frame::XDispatchProvider> provider(Frame(), UNO_QUERY_THROW);
            // The result reports failure even for commands that worked: the
            // effect on the document is what counts.
            FConn->Dispatcher->executeDispatch(provider, OU(command), rtl::OUString(), 0, ToSequence(props));
        });
    }
    int32_t NumberFormatKey(const std::string& code, const std::string& language) override {
        return Call([&] {
            Reference<util::XNumberFormats> formats = As<util::XNumberFormatsSupplier>()->getNumberFormats();
            const lang::Locale locale(OU(language), rtl::OUString(), rtl::OUString());
            // The lookup comes first because addNew throws for a code that already exists.
            // queryKey answers -1 when nothing matches, while 0 is a valid key, hence the test for
            // >= 0.
            sal_Int32 key = formats->queryKey(OU(code), locale, false);
            return key >= 0 ? key : formats->addNew(OU(code), locale);
        });
    }

    // ---- sheet ----
    std::string GetName() override {
        return Call([&] { return U8(As<container::XNamed>()->getName()); });
    }
    TOfficeRef CellRangeByName(const std::string& name) override {
        return Call([&] { return Wrap(FConn, As<table::XCellRange>()->getCellRangeByName(OU(name))); });
    }
    void InsertCellsDown(const TRangeAddress& range) override {
        // Only the columns of the range move: inserting at A3:C4 pushes A to C down by two rows
        // and leaves D where it is.
        Call([&] { As<sheet::XCellRangeMovement>()->insertCells(ToUno(range), sheet::CellInsertMode_DOWN); });
    }
    void CopyRange(const TCellAddress& dest, const TRangeAddress& source) override {
        // The destination is the top left cell alone; the size comes from the source. Copying
        // A1:C2 to B10 fills B10:D11.
        Call([&] { As<sheet::XCellRangeMovement>()->copyRange(ToUno(dest), ToUno(source)); });
    }
    void MoveRange(const TCellAddress& dest, const TRangeAddress& source) override {
        Call([&] { As<sheet::XCellRangeMovement>()->moveRange(ToUno(dest), ToUno(source)); });
    }
    // The office marks this call deprecated in favour of the rows' property
    // "IsStartOfNewPage", which takes a call per row and lays out no pages.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    std::vector<int32_t> RowPageBreaks() override {
        return Call([&] {
            std::vector<int32_t> rows;
            // Only the row index is kept, so manual and automatic breaks come out alike.
            for (const auto& b : As<sheet::XSheetPageBreak>()->getRowPageBreaks()) rows.push_back(b.Position);
            return rows;
        });
    }
#pragma GCC diagnostic pop
    TOfficeRef CellByPosition(int32_t column, int32_t row) override {
        // The position counts from the top left of this object, not of the sheet: on a range
        // C3:E5, column 0 and row 0 give C3.
        return Call([&] { return Wrap(FConn, As<table::XCellRange>()->getCellByPosition(column, row)); });
    }
    TOfficeRef CellRangeByPosition(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        return Call([&] {
            // Relative like CellByPosition, with both corners included: 0, 0, 2, 4 is three
            // columns by five rows.
            return Wrap(FConn, As<table::XCellRange>()->getCellRangeByPosition(left, top, right, bottom));
        });
    }

    // ---- range ----
    int32_t ColumnCount() override {
        // A sheet is a range too, so called on one this gives the full width of the sheet, not of
        // its used part.
        return Call([&] { return As<table::XColumnRowRange>()->getColumns()->getCount(); });
    }
    int32_t RowCount() override {
        return Call([&] { return As<table::XColumnRowRange>()->getRows()->getCount(); });
    }
    TRangeAddress RangeAddress() override {
        return Call([&] {
            table::CellRangeAddress a = As<sheet::XCellRangeAddressable>()->getRangeAddress();
            return TRangeAddress{a.Sheet, a.StartColumn, a.StartRow, a.EndColumn, a.EndRow};
        });
    }
    // The rows must match the range exactly in height and width, or the office refuses the whole
    // array. Everything is converted locally first and sent in one call, which spares a round trip
    // per cell.
    void SetDataArray(const TVarArray2D& rows) override {
        Sequence<Sequence<Any>> data(sal_Int32(rows.size()));
        auto* out = data.getArray();
        for (size_t r = 0; r < rows.size(); ++r) {
            out[r].realloc(sal_Int32(rows[r].size()));
            auto* cells = out[r].getArray();
            for (size_t c = 0; c < rows[r].size(); ++c) cells[c] = VariantToAny(rows[r][c]);
        }
        Call([&] { As<sheet::XCellRangeData>()->setDataArray(data); });
    }
    // Has the same size rule as SetDataArray, but the office reads each string as if it were
    // entered: "=A1+1" becomes a formula and "12" a number.
    void SetFormulaArray(const TTextArray2D& rows) override {
        Sequence<Sequence<rtl::OUString>> data(sal_Int32(rows.size()));
        auto* out = data.getArray();
        for (size_t r = 0; r < rows.size(); ++r) {
            out[r].realloc(sal_Int32(rows[r].size()));
            auto* cells = out[r].getArray();
            for (size_t c = 0; c < rows[r].size(); ++c) cells[c] = OU(rows[r][c]);
        }
        Call([&] { As<sheet::XCellRangeFormula>()->setFormulaArray(data); });
    }
    TTextArray2D GetFormulaArray() override {
        // The array arrives complete in one call; the copying below works on local memory and
        // needs no office.
        Sequence<Sequence<rtl::OUString>> data =
            Call([&] { return As<sheet::XCellRangeFormula>()->getFormulaArray(); });
        TTextArray2D rows;
        rows.reserve(size_t(data.getLength()));
        for (const auto& row : data) {
            auto& out = rows.emplace_back();
            out.reserve(size_t(row.getLength()));
            for (const auto& cell : row) out.push_back(U8(cell));
        }
        return rows;
    }
    void SetPropertyValue(const std::string& name, const TOfficeValue& value) override {
        Call([&] { SetProperty(As<beans::XPropertySet>(), name, value); });
    }
    void SetRowsPropertyValue(const std::string& name, const TOfficeValue& value) override {
        Call([&] {
            // The row collection has properties of its own, and setting one applies it to all rows
            // of the range in a single call.
            Reference<beans::XPropertySet> rows(As<table::XColumnRowRange>()->getRows(), UNO_QUERY_THROW);
            SetProperty(rows, name, value);
        });
    }

    // ---- cell ----
    std::string GetFormula() override {
        return Call([&] { return U8(As<table::XCell>()->getFormula()); });
    }
    void SetFormula(const std::string& formula) override {
        Call([&] { As<table::XCell>()->setFormula(OU(formula)); });
    }
    void SetValue(double value) override {
        Call([&] { As<table::XCell>()->setValue(value); });
    }
    void SetString(const std::string& text) override {
        // Goes through the text interface so that the content stays text: "=A1" or "12" is stored
        // as typed, where SetFormula would interpret it.
        Call([&] { As<text::XText>()->setString(OU(text)); });
    }
    TCellAddress CellAddress() override {
        return Call([&] {
            table::CellAddress a = As<sheet::XCellAddressable>()->getCellAddress();
            return TCellAddress{a.Column, a.Row, a.Sheet};
        });
    }

private:
    // The way into the office for the public methods. The lambda does its interface queries inside
    // it too, since those can also go over the bridge and fail there.
    template <class F> auto Call(F&& f) -> decltype(f()) { return UnoCall(*FConn, std::forward<F>(f)); }

    // The value is converted to the property's own type, as an automation
    // bridge does (a weight given as a number becomes the float it is).
    void SetProperty(const Reference<beans::XPropertySet>& props, const std::string& name,
                     const TOfficeValue& value) {
        rtl::OUString n = OU(name);
        // An unknown property name throws here, before anything is changed.
        uno::Type type = props->getPropertySetInfo()->getPropertyByName(n).Type;
        Any v = OfficeValueToAny(value);
        // The converter is an office service, so it is asked only when the types differ. A value
        // that does not fit makes convertTo throw, and the property keeps its old value because it
        // is set last.
        if (v.getValueType() != type) v = script::Converter::create(FConn->Context)->convertTo(v, type);
        props->setPropertyValue(n, v);
    }

    // The object's interface I, or the office's own "not supported" failure.
    template <class I> Reference<I> As() const {
        // UNO_QUERY leaves the reference empty instead of throwing, which lets the message below
        // name the missing interface.
        Reference<I> r(FX, UNO_QUERY);
        if (!r.is())
            throw Exception(_("LibreOffice: объект не поддерживает") + ": " +
                            U8(cppu::UnoType<I>::get().getTypeName()));
        return r;
    }

    Reference<container::XIndexAccess> Sheets() const {
        return Reference<container::XIndexAccess>(As<sheet::XSpreadsheetDocument>()->getSheets(),
                                                  UNO_QUERY_THROW);
    }
    Reference<sheet::XSpreadsheetView> View() const {
        // Without a controller the query throws a UNO exception; Frame below tests for that case
        // itself to give a clearer message.
        return Reference<sheet::XSpreadsheetView>(As<frame::XModel>()->getCurrentController(),
                                                  UNO_QUERY_THROW);
    }
    Reference<frame::XFrame> Frame() const {
        Reference<frame::XController> controller = As<frame::XModel>()->getCurrentController();
        if (!controller.is()) throw Exception(_("LibreOffice: у документа нет окна"));
        return controller->getFrame();
    }

    TUnoConnectionRef FConn;
    Reference<uno::XInterface> FX;
};

// Shares one connection record with the objects it hands out, so a loss noticed by one is known to
// all of them.
class TUnoApp final : public IOfficeApp {
public:
    explicit TUnoApp(TUnoConnectionRef conn) : FConn(std::move(conn)) {}

    TOfficeRef LoadComponentFromURL(const std::string& url, const std::string& target, int32_t flags,
                                    const TPropertyValues& props) override {
        return UnoCall(*FConn, [&] {
            Reference<frame::XComponentLoader> loader(frame::Desktop::create(FConn->Context),
                                                      UNO_QUERY_THROW);
            // The loader may return nothing instead of throwing when it cannot open the URL, and
            // Wrap then gives null.
            return TUnoObject::Wrap(
                FConn, loader->loadComponentFromURL(OU(url), OU(target), flags, ToSequence(props)));
        });
    }

    TStarRecord CreateStruct(const std::string& typeName) override {
        return UnoCall(*FConn, [&] {
            // The office's reflection supplies the field names, so no struct needs to be known
            // here. The record carries names without values, and types that are not structs, such
            // as interfaces or enums, are refused.
            auto cls = reflection::theCoreReflection::get(FConn->Context)->forName(OU(typeName));
            if (!cls.is() || cls->getTypeClass() != uno::TypeClass_STRUCT)
                throw Exception(_("LibreOffice: нет типа записи") + ": " + typeName);
            TStarRecord record{typeName, {}};
            for (const auto& field : cls->getFields()) record.FieldNames.push_back(U8(field->getName()));
            return record;
        });
    }

    // Makes a real call to the office unless the connection is already marked lost, so it may take
    // as long as the call limit.
    bool Alive() override { return FConn->Probe(); }

private:
    TUnoConnectionRef FConn;
};

}  // namespace

std::shared_ptr<IOfficeApp> MakeUnoApp(TUnoConnectionRef conn) {
    return std::make_shared<TUnoApp>(std::move(conn));
}
