#!/usr/bin/env python3
"""Python baseline for reading one keyword search page, standard library only.

Reads a page the way the rank finder does: decodes the UTF-8 bytes, json.loads for the paid flags
(item j is paid when items[j].ad is neither missing, null nor ""), and re.findall of the page's four
patterns (case-insensitive), the goods ids with runs of equal ids counted once.

    search_page.py PAGE_FILE [--repeat N]      # the page a benchmark wrote
    search_page.py --generate [--repeat N]     # a 499-item page made here, shaped like the simulator's

Prints the median process time of one read in milliseconds, then the sizes found, on one line.
"""
import json
import re
import statistics
import sys
import time

PATTERNS = [re.compile(p, re.IGNORECASE) for p in (
    r'"goods_id":(\d+)', r'"goods_name":"(.*?)"', r'"price":(\d+)', r'"sales":(\d+)')]


def read_page(data):
    text = data.decode("utf-8", errors="replace")
    try:
        doc = json.loads(text)
    except ValueError:
        doc = None
    paid = []
    if isinstance(doc, dict) and isinstance(doc.get("items"), list):
        paid = [isinstance(item, dict) and item.get("ad") not in (None, "") for item in doc["items"]]
    ids = PATTERNS[0].findall(text)
    ids = [value for k, value in enumerate(ids) if k == 0 or value != ids[k - 1]]
    names, prices, sales = (p.findall(text) for p in PATTERNS[1:])
    return ids, names, prices, sales, paid


def generate_page():
    names = ["夏季新款女鞋平底单鞋百搭软底豆豆鞋", "纯棉短袖T恤男士宽松半袖上衣潮流", "加厚保温杯316不锈钢大容量便携水杯"]
    items = []
    for i in range(499):
        goods_id = 100000000 + i * 7919
        item = {"goods_id": goods_id, "goods_name": "%s %d" % (names[i % 3], i), "price": 990 + i,
                "sales": i * 13, "thumb_url": "https://img.example.com/%d.jpeg" % goods_id,
                "ad": {"ad_id": goods_id, "goods_id": goods_id} if i % 6 == 0 else None}
        items.append(item)
    return json.dumps({"items": items, "total": 499}, ensure_ascii=False, separators=(",", ":")).encode()


def main(argv):
    repeat = 51
    if "--repeat" in argv:
        at = argv.index("--repeat")
        repeat = int(argv[at + 1])
        del argv[at:at + 2]
    if argv == ["--generate"]:
        data = generate_page()
    elif len(argv) == 1:
        with open(argv[0], "rb") as page:
            data = page.read()
    else:
        print(__doc__, file=sys.stderr)
        return 2
    times = []
    for _ in range(repeat):
        start = time.process_time()
        found = read_page(data)
        times.append(time.process_time() - start)
    ids, names, prices, sales, paid = found
    print("%.4f ms  (%d bytes: %d ids, %d names, %d prices, %d sales, %d paid)" % (
        statistics.median(times) * 1e3, len(data), len(ids), len(names), len(prices), len(sales), sum(paid)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
