-- Row locks of the units of measure. The units the system delivers are the same in every
-- company: "lock_row" refuses to lock them (a company's own unit locks as any row does;
-- unlocking is never refused).
CREATE TRIGGER srv_row_lock_system_units BEFORE INSERT ON srv_row_lock
  WHEN NEW.id_sys_option = 25500 AND (NEW.id_row >> 32) = 2
BEGIN
  SELECT RAISE(ABORT, 'REFUSED: Jednostek miary dostarczonych z systemem nie można blokować.');
END;

-- A lock that a register's change made names the register's option: the row reads with
-- "_row_info":{"locked":1,"_lock_source":[option]}. "Odblokuj" frees it as any lock.
ALTER TABLE srv_row_lock ADD COLUMN id_source_option INTEGER;

-- The company's pallet, locked by a change in the history register.
INSERT INTO unit (id, symbol, name, description) VALUES
  ((2000 << 32) + 27500, 'pal.', 'paleta', 'Paleta EUR 1200 × 800 mm.');
INSERT INTO srv_row_lock (id_sys_option, id_row, id_source_option) VALUES
  (25500, (2000 << 32) + 27500, 35);
