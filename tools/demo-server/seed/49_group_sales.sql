-- The invoices' "Dane" offers their sums by contractor: the invoices beside the group component
-- of action 9201.
UPDATE sys_option SET actions = json_insert(IFNULL(actions, '[]'), '$[#]',
    json('{"id_sys_action": 9201, "id_sys_const_list-button_type": 215, "order_no": 4}'))
  WHERE id = 1004;
