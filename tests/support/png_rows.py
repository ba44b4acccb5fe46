"""The rows of a PNG picture's pixel bytes with its row filters undone."""


def unfilter(raw, stride, height, pixel_bytes):
    """The `height` rows of `stride` bytes in `raw` (the inflated IDAT data,
    each row led by its filter byte), as bytes; `pixel_bytes` is the distance
    the filters look left."""
    rows, prior = [], bytes(stride)
    for y in range(height):
        at = y * (stride + 1)
        kind, row = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        for i in range(stride):
            left = row[i - pixel_bytes] if i >= pixel_bytes else 0
            up, corner = prior[i], prior[i - pixel_bytes] if i >= pixel_bytes else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        prior = bytes(row)
        rows.append(prior)
    return rows
