#pragma once
// The public summary of one goods item: GET "/v3/goods/" + goods id on the public API host. The rank
// finders read it once per lookup and store its sales and price with every rank; the history windows
// take the main picture's address from it.
//
//   GoodsSummary summary = GoodsSummary::Read("880001", stop);
//   summary.sales          // "1234", "" when the read failed
//   summary.PriceYuan()    // "12.9" for a min_group_price of 1290
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

struct GoodsSummary {
    bool read = false;           // the answer was JSON
    std::string sales;           // "sales"
    std::string min_group_price; // "min_group_price", hundredths of a yuan
    std::string thumb_url;       // "thumb_url"

    // The lowest group price in yuan, shortest decimal form ("" when unknown).
    std::string PriceYuan() const;

    // Reads the fields from an answer text; all empty when it is not JSON.
    static GoodsSummary FromText(std::string_view text);
    // Requests the summary (FetchText, default header lines). A goods id that is not all digits is not
    // requested and gives an empty summary.
    static GoodsSummary Read(const std::string& goods_id, std::stop_token stop = {});
};

// A price in hundredths of a yuan as yuan in its shortest decimal form: "1290" -> "12.9", "1500" -> "15",
// "5" -> "0.05". Empty text stays empty; text that is not a number reads as 0.
std::string CentsToYuanText(std::string_view cents);

// True for a non-empty text of ASCII digits only (the only goods ids the platform has).
bool IsGoodsId(std::string_view text);

// The goods-id lines of a box, a file or the command line made ready for a lookup: spaces, tabs and CRs
// around each line trimmed (a spreadsheet paste brings them), blank lines dropped. False when a line is
// not a goods id; `bad` then holds that line.
bool CleanGoodsIdLines(std::vector<std::string>& lines, std::string* bad = nullptr);

} // namespace shangque
