-- The goods a sales clerk chooses for an invoice's line. The line's "Towar" refers to the goods
-- without a lookup action of its own: text typed over it drops down the list of every good,
-- narrowed by name (a drop-down shows its option's rows alone), and its button opens the goods'
-- browse, the groups' tree beside the goods of the group chosen there. That browse has a tree,
-- so a lookup action naming it would open no list under the field at all.
--
-- The browse opens under the field as a window of its own: it keeps room for the tree and the
-- goods however few goods its first group holds.
UPDATE sys_browse SET min_width = 900, min_height = 460 WHERE id = 1003;

-- A good taken into a line brings its name, unit, net price and VAT rate with it (the clerk may
-- change them afterwards); statements of a change script end with CR LF.
UPDATE sys_field SET
  edit_scipt = '$actrow.name = $actrow.id_goods.name' || char(13) || char(10) ||
               '$actrow.unit = $actrow.id_goods.unit' || char(13) || char(10) ||
               '$actrow.price_net = $actrow.id_goods.price_net' || char(13) || char(10) ||
               '$actrow.vat_rate = $actrow.id_goods.vat_rate'
  WHERE id = 100503;

-- A line written without its number ("Lp.") takes the next one of its invoice, as the invoice's
-- own number is given by the server.
CREATE TRIGGER invoice_pos_order_no_after_insert AFTER INSERT ON invoice_pos
WHEN NEW.order_no IS NULL BEGIN
  UPDATE invoice_pos SET order_no = (SELECT coalesce(max(order_no), 0) + 1 FROM invoice_pos
                                     WHERE id_invoice = NEW.id_invoice AND id <> NEW.id)
  WHERE id = NEW.id;
END;
