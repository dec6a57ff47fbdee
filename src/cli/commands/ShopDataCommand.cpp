// "shop-data": yesterday's traffic of the shop's 100 goods items with the most page views, as the tab
// "店铺数据" lists it. Every successful read is kept in the data folder (shopdata.db); --history GOODS
// prints a goods item's stored days and --export FILE.csv writes them as a spreadsheet file.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "HistoryCommand.h"
#include "MerchantCookies.h"
#include "OutputTable.h"
#include "backend/ShopDailyData.h"
#include "backend/ShopDataHistory.h"
#include "store/Database.h"

namespace {

using namespace shangque;

// Reads only what earlier shop-data runs stored, so it needs no login.
int PrintHistory(const CliContext& ctx, const std::string& goodsId, const std::string& exportFile)
{
    ShopDataHistory history;
    const std::vector<ShopDataDay> days = history.Days(goodsId);
    // An empty list can mean a read error or no data; LastError tells the two apart, and an error
    // ends with exit 1, its text given as detail.
    if (!history.LastError().empty())
        return ctx.RunFailed({ "读取店铺数据历史失败" }, history.LastError());
    // No stored days is also exit 1, with a message naming the goods item.
    if (days.empty()) {
        ctx.Message("宝贝 " + goodsId + " 还没有保存的店铺数据");
        return 1;
    }
    std::vector<CsvRow> rows;
    for (const ShopDataDay& day : days)
        rows.push_back(ShopDataHistory::DayCells(day));
    // With --export the rows go only to the file; no table is printed.
    if (!exportFile.empty())
        return ExportHistory(ctx, exportFile, ShopDataHistory::DayCaptions(), rows);
    OutputTable table(ctx.out(), ctx.format(), ShopDataHistory::DayCaptions());
    for (const CsvRow& row : rows)
        table.AddRow(row);
    return 0;
}

} // namespace

SHANGQUE_CLI_COMMAND(RunShopData, "shop-data",
    "yesterday's visitors, page views, paid orders and conversion rates of the shop's top 100 goods items "
    "(needs --cookies-file of a logged-in shop; each read is kept in shopdata.db); --history GOODS prints "
    "the stored days of a goods item, --export FILE.csv writes them (UTF-8 with BOM)",
    "shop-data [--history GOODS [--export FILE.csv]]")
{
    using namespace shangque;
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--history", "--export" }, {}, error))
        return ctx.UsageError(error);
    if (!parsed.positional().empty())
        return ctx.UsageError("unexpected argument \"" + parsed.positional().front() + "\"");
    if (parsed.Has("--export") && !parsed.Has("--history"))
        return ctx.UsageError("--export needs --history GOODS");
    // History mode returns before the login, so --history needs no cookies file.
    if (parsed.Has("--history")) {
        if (!Database::IsAllDigits(parsed.Value("--history")))
            return ctx.UsageError("--history needs a goods id of digits only");
        if (parsed.Has("--export") && parsed.Value("--export").empty())
            return ctx.UsageError("--export needs a file name");
        return PrintHistory(ctx, parsed.Value("--history"), parsed.Value("--export"));
    }

    MerchantCookies login;
    if (!login.Load(ctx, ShopDailyData::kNotLoggedInMessage))
        return 1;
    ShopDailyData data(login.session());
    const ShopDataRead read = data.ReadYesterdayData();
    // Renewed cookies are saved straight after the read, whether it succeeded or not.
    login.SaveIfRenewed(ctx);
    if (!read.ok) {
        ctx.Message(read.message);
        return 1;
    }
    const auto& captions = GoodsTrafficRow::Captions();
    OutputTable table(ctx.out(), ctx.format(), { captions.begin(), captions.end() });
    for (const GoodsTrafficRow& row : read.rows) {
        const auto cells = row.Cells();
        table.AddRow({ cells.begin(), cells.end() });
    }
    // The rows are stored only after they are printed, so a storing failure ends with exit 1
    // although the table is already out.
    ShopDataHistory history;
    if (!history.Store(read.rows)) {
        ctx.Message(history.LastError());
        return 1;
    }
    ctx.Message(ShopDailyData::kDoneMessage);
    return 0;
}
